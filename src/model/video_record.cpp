#include "model/video_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>

#include <cmath>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/saves.h"
#include "form/text.h"

namespace qc {

VideoRecord* find_video(VideoMap& map, const std::string& post_id) {
    for (auto& [id, rec] : map)
        if (id == post_id) return &rec;
    return nullptr;
}

bool is_post_id(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {
bool owned(const VideoMap& living, std::string_view id) {
    return std::any_of(living.begin(), living.end(), [&](const auto& entry) { return entry.first == id; });
}

// The post ids the map's last good copy lists: while it may be restored, their
// pictures stay. A copy that cannot be read cannot be restored either.
std::set<std::string> listed_by_last_good_copy() {
    std::set<std::string> ids;
    struct stat st {};
    if (::lstat(backup_path(kVideosFile).c_str(), &st) != 0) return ids;
    try {
        const Json copy = read_json_file(backup_path(kVideosFile));
        if (copy.is_object())
            for (const auto& [id, record] : copy.items()) ids.insert(id);
    } catch (const GameError&) {
    }
    return ids;
}

// Whether a damaged map was set aside, or a map kept as it was before videos
// were left out of it: the player may mend it and put it back, so the
// pictures it may list stay.
bool map_copy_kept() {
    const std::filesystem::path map(kVideosFile);
    const std::string name = map.filename().string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(map.parent_path(), ec)) {
        const std::string other = entry.path().filename().string();
        if (other.starts_with(name + ".damaged-") || other.starts_with(name + "." + kLeftOutCopyTag + "-"))
            return true;
    }
    return false;
}

// "000001, 000002 and 3 more": a message stays readable however many there are.
std::string listed_ids(const std::vector<std::string>& ids) {
    constexpr size_t kNamed = 5;
    std::string out;
    for (size_t k = 0; k < ids.size() && k < kNamed; ++k) out += (k == 0 ? "" : ", ") + ids[k];
    if (ids.size() > kNamed) out += " and " + std::to_string(ids.size() - kNamed) + " more";
    return out;
}
}  // namespace

std::vector<std::string> videos_without_pictures(const VideoMap& map) {
    std::vector<std::string> gone;
    for (const auto& [id, record] : map) {
        struct stat st {};
        if (::lstat(post_picture_path(id).c_str(), &st) != 0 && errno == ENOENT) gone.push_back(id);
    }
    return gone;
}

std::string leave_out_videos(VideoMap& map, const std::vector<std::string>& ids, const std::string& why) {
    if (ids.empty()) return "";
    std::string kept, copy_problem;
    struct stat st {};
    if (::lstat(kVideosFile, &st) == 0) {
        try {
            kept = keep_copy(kVideosFile, kLeftOutCopyTag);
        } catch (const GameError& e) {
            copy_problem = e.what();
        }
    }
    std::erase_if(map, [&](const auto& entry) { return std::find(ids.begin(), ids.end(), entry.first) != ids.end(); });
    // Written at once: the next start finds a map that loads whole. Only
    // once its earlier self is kept: otherwise the next save writes it.
    if (!kept.empty())
        save_file(kVideosFile, to_json(video_map_to_json(map)),
                  [](const std::string& p) { (void)video_map_from_json(read_json_file(p), p); });
    std::string text = std::string(kVideosFile) + ": " +
                       (ids.size() == 1 ? "video " + ids[0] + " was" : "videos " + listed_ids(ids) + " were") +
                       " left out: " + why;
    if (!kept.empty()) text += "; the list as it was is kept as " + kept;
    else if (!copy_problem.empty()) text += "; " + copy_problem;
    return text;
}

void remove_expired_pictures(std::vector<std::string>& expired, const VideoMap& living) {
    if (expired.empty()) return;  // most saves: no need to read the last good copy
    std::optional<OwnFolder> posts;
    try {
        posts.emplace(kPostsFolder);
    } catch (const GameError& e) {
        // Swapped for a link since the start: nothing is deleted through it.
        // The pictures wait for a later save.
        report_problem(e.what());
        return;
    }
    const std::set<std::string> in_copy = listed_by_last_good_copy();
    std::vector<std::string> waiting;
    for (const std::string& path : expired) {
        const auto named = [&path](const std::string& id) { return post_picture_path(id) == path; };
        const bool drawn_again =
            std::any_of(living.begin(), living.end(), [&](const auto& entry) { return named(entry.first); });
        if (drawn_again) continue;
        // The copy was not refreshed with this save: it still lists the video.
        if (std::any_of(in_copy.begin(), in_copy.end(), named)) waiting.push_back(path);
        else remove_file(*posts, std::filesystem::path(path).filename().string());
    }
    expired = std::move(waiting);
}

void remove_orphan_pictures(const VideoMap& living) {
    if (map_copy_kept()) return;
    const std::set<std::string> in_copy = listed_by_last_good_copy();
    std::optional<OwnFolder> posts;
    try {
        posts.emplace(kPostsFolder);
    } catch (const GameError&) {
        return;  // a missing folder holds no orphans; a link was refused at the start
    }
    for (const std::string& name : posts->plain_files()) {
        if (name.size() != 10 || name.substr(6) != ".png") continue;
        const std::string id = name.substr(0, 6);
        if (!is_post_id(id) || owned(living, id) || in_copy.count(id)) continue;
        remove_file(*posts, name);
    }
}

Json video_map_to_json(const VideoMap& map) {
    Json out = Json::object();
    for (const auto& [id, r] : map) {
        out[id] = Json::array({r.save_path, r.new_subscribers, r.new_likes, r.points, r.views,
                               Json::array({r.range[0], r.range[1], r.range[2], r.range[3]}), r.posted,
                               r.brand});
    }
    return out;
}

VideoMap video_map_from_json(const Json& j, const std::string& path) {
    if (!j.is_object()) throw GameError(path + ": not a JSON object of videos");
    VideoMap map;
    for (const auto& [id, rec] : j.items()) {
        const std::string where = path + ": video " + quoted_text(id);
        if (!is_post_id(id)) throw GameError(where + ": the post id is not six decimal digits");
        if (!rec.is_array() || rec.size() != 8) throw GameError(where + ": not a list of eight entries");
        VideoRecord r;
        if (!rec[0].is_string()) throw GameError(where + ": entry 0 is not a text");
        r.save_path = rec[0].get<std::string>();
        // The counts are stepped by the audience and summed into the totals:
        // the save bound keeps every such step far from overflowing.
        r.new_subscribers = whole_entry(rec[1], where + ": entry 1", -kSaveLimit, kSaveLimit);
        r.new_likes = whole_entry(rec[2], where + ": entry 2", -kSaveLimit, kSaveLimit);
        r.points = whole_entry(rec[3], where + ": entry 3", -kSaveLimit, kSaveLimit);
        r.views = whole_entry(rec[4], where + ": entry 4", -kSaveLimit, kSaveLimit);
        if (!rec[5].is_array() || rec[5].size() != 4)
            throw GameError(where + ": entry 5 is not a list of four whole numbers");
        for (size_t k = 0; k < 4; ++k)
            r.range[k] = whole_entry(rec[5][k], where + ": entry 5[" + std::to_string(k) + "]", -kSaveLimit, kSaveLimit);
        if (!rec[6].is_number()) throw GameError(where + ": entry 6 is not a number");
        r.posted = rec[6].get<double>();
        if (!std::isfinite(r.posted)) throw GameError(where + ": entry 6 is not a finite number");
        if (!rec[7].is_string()) throw GameError(where + ": entry 7 is not a text");
        r.brand = rec[7].get<std::string>();
        map.emplace_back(id, std::move(r));
    }
    return map;
}

std::string drop_videos_without_pictures(const std::string& path) {
    const Json map = read_json_file(path);
    if (!map.is_object()) return "";
    Json kept = Json::object();
    std::vector<std::string> dropped;
    for (const auto& [id, record] : map.items()) {
        struct stat st {};
        // Only a picture that is not there at all: a damaged one still stops the start.
        if (is_post_id(id) && ::lstat(post_picture_path(id).c_str(), &st) != 0 && errno == ENOENT) dropped.push_back(id);
        else kept[id] = record;
    }
    if (dropped.empty()) return "";
    write_file_atomic(path, to_json(kept));
    std::string ids;
    for (const auto& id : dropped) ids += (ids.empty() ? "" : ", ") + id;
    return path + ": " + (dropped.size() == 1 ? "video " + ids + " was" : "videos " + ids + " were") +
           " left out: " + (dropped.size() == 1 ? "its picture is" : "their pictures are") + " gone";
}

}  // namespace qc
