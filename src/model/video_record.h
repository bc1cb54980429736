#pragma once
// A posted video as the channel keeps it and as data/videos.json stores it.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "form/json_form.h"
#include "platform/paths.h"

namespace qc {

struct VideoRecord {
    std::string save_path;             // entry 0: "images/posts/{post id}.png"
    long long new_subscribers = 0;     // entry 1: not yet added to the totals
    long long new_likes = 0;           // entry 2
    long long points = 0;              // entry 3: keyword score
    long long views = 0;               // entry 4
    std::array<long long, 4> range{};  // entry 5: (0, p, p, 2p)
    double posted = 0.0;               // entry 6: wall-clock seconds
    std::string brand;                 // entry 7: "pingles", "poopsi", "abibos" or "crapple"
};

// Post id -> record, oldest first; replacing a record keeps its place.
using VideoMap = std::vector<std::pair<std::string, VideoRecord>>;

VideoRecord* find_video(VideoMap& map, const std::string& post_id);
bool is_post_id(const std::string& s);  // exactly six decimal digits
// Deletes the pictures of expired videos once a save no longer lists them;
// a picture whose id a living video has drawn again stays. One that the
// map's last good copy still lists (its refresh failed) stays in `expired`
// for a later save: that copy must load if it is ever restored.
void remove_expired_pictures(std::vector<std::string>& expired, const VideoMap& living);
// Deletes the pictures in images/posts/ that no video of `living` owns: a
// post cut short by a kill. Only plain files named by a post id go, none that
// the map's last good copy lists, and none while a damaged map, or one that
// videos were left out of, is kept aside.
void remove_orphan_pictures(const VideoMap& living);
// Takes out of the map file `path` (a last good copy just restored) every
// video whose picture is gone, so that the start goes on without them.
// Returns what it left out, for the player, or "" when all are there.
std::string drop_videos_without_pictures(const std::string& path);

// The tag of the map's copy kept when videos are left out of it:
// "data/videos.json.before-<date>-<time>".
inline constexpr const char* kLeftOutCopyTag = "before";
// The post ids of `map` whose picture is not there at all.
std::vector<std::string> videos_without_pictures(const VideoMap& map);
// Takes the videos `ids` out of `map` (their pictures cannot be shown, for
// `why`), keeps data/videos.json as it was under a copy's name and writes the
// map without them in its place. Returns the message for the player, which
// names the copy.
std::string leave_out_videos(VideoMap& map, const std::vector<std::string>& ids, const std::string& why);

Json video_map_to_json(const VideoMap& map);
// Validates everything: the map comes from a file the player can edit.
// Throws GameError naming `path` on any fault.
VideoMap video_map_from_json(const Json& j, const std::string& path);

}  // namespace qc
