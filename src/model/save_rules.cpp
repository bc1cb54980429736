#include "model/save_rules.h"

#include "form/json_form.h"
#include "model/keywords.h"
#include "model/settings.h"
#include "model/stocks.h"
#include "model/video_record.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace qc {

void check_save_copy(const std::string& path, const std::string& copy) {
    if (path == kUserFile) {
        // A short list starts a new game, but as a copy it would bring back no progress.
        check_stats_file(copy);
    } else if (path == kPurchasedFile) {
        (void)read_purchased_apps(copy);
    } else if (path == kVideosFile) {
        // Its pictures are not asked for: a restored map leaves out the videos whose picture is gone.
        video_map_from_json(read_json_file(copy), copy);
    } else if (path == kKeywordsFile) {
        read_keywords(copy);
    } else if (path.starts_with(std::string(kStocksFolder) + "/")) {
        check_history_file(copy);
    } else {
        read_json_file(copy);
    }
}

Recovery save_recovery() {
    Recovery recovery;
    recovery.check_copy = check_save_copy;
    recovery.mend_restored = [](const std::string& path) {
        return path == kVideosFile ? drop_videos_without_pictures(path) : std::string();
    };
    return recovery;
}

}  // namespace qc
