#include "model/channel_videos.h"

#include "model/save_files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace qc {

std::string ChannelVideos::load() {
    posted = video_map_from_json(read_json_file(kVideosFile), kVideosFile);
    // A picture gone (another game folder sharing this data/ posted it, or
    // the player removed it) costs its video, never the start.
    const std::vector<std::string> gone = videos_without_pictures(posted);
    std::string notice = leave_out_videos(posted, gone, gone.size() == 1 ? "its picture is gone" : "their pictures are gone");
    if (!notice.empty()) report_problem(notice);
    remove_orphan_pictures(posted);
    return notice;
}

bool ChannelVideos::save() {
    if (!write_save(kVideosFile, to_json(video_map_to_json(posted)))) return false;
    remove_expired_pictures(expired_pictures, posted);
    return true;
}

}  // namespace qc
