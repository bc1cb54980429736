#include "model/video_record.h"

#include <cmath>

#include "platform/platform.h"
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

std::string post_picture_path(const std::string& post_id) { return "images/posts/" + post_id + ".png"; }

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
