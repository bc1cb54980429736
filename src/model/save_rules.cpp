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
        const Json list = read_json_file(copy);
        if (!list.is_array()) throw GameError(copy + ": not a JSON list of statistics");
        // A short list is how a new game begins: it loads.
        if (list.size() >= static_cast<size_t>(kStatCount)) check_stats_list(list, copy);
    } else if (path == kPurchasedFile) {
        const Json apps = read_json_file(copy);
        if (!apps.is_array()) throw GameError(copy + ": not a JSON list of app names");
        for (const auto& name : apps)
            if (!name.is_string()) throw GameError(copy + ": an entry is not a text");
    } else if (path == kVideosFile) {
        // Its pictures are not asked for: a restored map leaves out the videos whose picture is gone.
        video_map_from_json(read_json_file(copy), copy);
    } else if (path == kKeywordsFile) {
        read_keywords(copy);
    } else if (path.starts_with(std::string(kStocksFolder) + "/")) {
        read_stock_history(copy);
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
