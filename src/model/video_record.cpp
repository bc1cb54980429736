#include "model/video_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <cmath>

#include "platform/system.h"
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
}  // namespace

void remove_expired_pictures(std::vector<std::string>& expired, const VideoMap& living) {
    for (const std::string& path : expired) {
        const bool drawn_again = std::any_of(living.begin(), living.end(), [&](const auto& entry) {
            return post_picture_path(entry.first) == path;
        });
        if (!drawn_again) remove_file(path);
    }
    expired.clear();
}

void remove_orphan_pictures(const VideoMap& living) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kPostsFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 10 || name.substr(6) != ".png") continue;
        const std::string id = name.substr(0, 6);
        if (!is_post_id(id) || owned(living, id)) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) remove_file(entry.path().string());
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
        const std::string where = path + ": video \"" + escape_invalid_utf8(id) + "\"";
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

}  // namespace qc
