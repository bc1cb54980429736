/*
 * Fills a Recovery with callbacks, so that the recovery code can check, restart or mend a save by
 * its path alone.
 */
#include "model/save_rules.h"

#include "form/json_form.h"
#include "model/save_files.h"
#include "model/video_record.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace qc {

void check_save_copy(const std::string& path, const std::string& copy) {
    // A path with no row is only read as JSON; its entries go unchecked.
    if (const SaveFile* row = save_file_of(path)) row->check(copy);
    else read_json_file(copy);
}

Recovery save_recovery() {
    Recovery recovery;
    recovery.check_copy = check_save_copy;
    recovery.fresh_start = fresh_save;
    recovery.mend_restored = [](const std::string& path) {
        // Other files than the videos get an empty string and stay untouched.
        return path == kVideosFile ? drop_videos_without_pictures(path) : std::string();
    };
    return recovery;
}

}  // namespace qc
