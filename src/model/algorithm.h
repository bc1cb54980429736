#pragma once
// A posted video's words, the keyword score and the audience step.
#include <array>
#include <string>
#include <vector>

#include "model/video_record.h"

namespace qc {

struct Progress;

// "* Crapple" -> "crapple": the label without its bullet, in lower case.
std::string brand_tag(const std::string& brand_label);
// Lower case, split at runs of white space; punctuation stays with its word.
std::vector<std::string> split_words(const std::string& text);

// A video being posted: its brand, its text and, once its picture is made
// (make_img, in the view), its post id and picture path.
struct Video {
    Video(const std::string& brand_label, const std::string& typed_text);

    std::string brand;
    std::string raw_text;
    std::vector<std::string> text;
    std::string random_post_id;
    std::string save_dir;
};

struct Algorithm {
    explicit Algorithm(Progress* s);
    void analyze_vid(const Video& video, const std::vector<std::string>& keywords);
    // One simulated viewer on one video.
    void add_view(VideoRecord& record);

    Progress* progress;
    Video video{"* ", ""};
    std::vector<std::string> keyword_list;
    long long video_points = 0;
    std::array<long long, 4> sub_like_range{};
};

}  // namespace qc
