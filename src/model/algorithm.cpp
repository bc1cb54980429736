/*
 * Scores a posted video against a keyword list and plays out its viewers one at a time.
 * analyze_vid turns the score into the bounds in sub_like_range, while add_view draws against the
 * range of the record it is given. Both dereference progress unchecked, so it must be non-null and
 * outlive the Algorithm.
 */
#include "model/algorithm.h"

#include <algorithm>

#include "model/progress.h"
#include "platform/system.h"

namespace qc {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }


}  // namespace

std::string brand_tag(const std::string& brand_label) {
    std::string tag = brand_label.size() > 2 ? brand_label.substr(2) : std::string();
    for (char& c : tag) c = lower(c);
    return tag;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_space(static_cast<unsigned char>(c))) {
            // The clear that follows matters: a moved-from string has no guaranteed content, and
            // the next word is built in it.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += lower(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// ---------------------------------------------------------------- Video

Video::Video(const std::string& brand_label, const std::string& typed_text)
    : brand(brand_tag(brand_label)), raw_text(typed_text), text(split_words(typed_text)) {}

// ---------------------------------------------------------------- Algorithm

Algorithm::Algorithm(Progress* s) : progress(s) {}

void Algorithm::analyze_vid(const Video& v, const std::vector<std::string>& keywords) {
    video = v;
    keyword_list = keywords;
    video_points = 0;
    for (const std::string& word : video.text)
        if (std::find(keyword_list.begin(), keyword_list.end(), word) != keyword_list.end()) ++video_points;
    video_points += progress->level * 2;
    // A score above 25 drops to 12, not to 25: level 13 with no matching word gives 26, so 12, and
    // the bounds become {0, 12, 12, 24}.
    if (video_points > 25) video_points = 12;
    const long long p = video_points;
    sub_like_range = {0, p, p, 2 * p};
}

void Algorithm::add_view(VideoRecord& record) {
    const auto [lo1, hi1, lo2, hi2] = record.range;
    const long long u = random().uniform(0, 25);
    Records& records = progress->records;
    // The two ranges share a bound and likes are tested first: with {0, 12, 12, 24} a draw of 12
    // is a like, 13 a subscriber, and 25 only a view.
    if (lo1 <= u && u <= hi1) {
        record.new_likes = add_saved(record.new_likes, 1);
        records.earned_from_videos(progress->reward_like());
        records.audience(0, 1, 0);
    } else if (lo2 <= u && u <= hi2) {
        records.earned_from_videos(progress->reward_subscriber());
        records.audience(0, 0, 1);
        record.new_subscribers = add_saved(record.new_subscribers, 1);
    }
    record.views = add_saved(record.views, 1);
    progress->views = add_saved(progress->views, 1);
    records.earned_from_videos(progress->reward_view());
    records.audience(1, 0, 0);
    progress->update_like_sub();
}

}  // namespace qc
