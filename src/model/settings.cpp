#include "model/settings.h"

#include "model/save_files.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/system.h"

namespace qc {

Settings::Settings() {
    // The sweeps, the channel and each posted video delete and write in
    // images/posts: never through a link into someone else's folder. The
    // font and the sounds are the game's own files too, which an upgrade
    // replaces: the launcher copies into these folders.
    for (const char* folder : {kImagesFolder, kPostsFolder, kFontsFolder, kSoundsFolder}) require_own_folder(folder);
    // Saves cut short by a kill leave their temporaries behind; only ours go.
    remove_stale_save_temporaries();
    stats = read_stats_file(kUserFile);
    load_stats();
    purchased_apps = read_purchased_apps(kPurchasedFile);
}

void Settings::load_stats() { load_list(stats); }

bool Settings::save_stats() {
    stats = current_list();
    bool ok = write_save(kUserFile, to_json(stats));
    Json apps = Json::array();
    for (const auto& a : purchased_apps) apps.push_back(a);
    ok = write_save(kPurchasedFile, to_json(apps)) && ok;
    if (write_save(kVideosFile, videos_ ? to_json(video_map_to_json(*videos_)) : "{}")) {
        if (expired_pictures_ && videos_) remove_expired_pictures(*expired_pictures_, *videos_);
    } else {
        ok = false;
    }
    return ok;
}

bool Settings::reset_stats(bool award) {
    purchased_apps.clear();
    // The list loaded is the reset list: even when the disk refuses it, the
    // new round starts from it rather than replaying the finished one.
    stats = reset_list();
    const bool ok = reset_save_files(to_json(award ? awarded_list() : stats));
    load_stats();
    return ok;
}

void Settings::update_like_sub() {
    if (!videos_) return;
    for (auto& [id, rec] : *videos_) {
        subscribers = add_saved(subscribers, rec.new_subscribers);
        likes = add_saved(likes, rec.new_likes);
        rec.new_subscribers = 0;
        rec.new_likes = 0;
    }
}

void Settings::lend_channel(VideoMap& videos, std::vector<std::string>& expired_pictures) {
    videos_ = &videos;
    expired_pictures_ = &expired_pictures;
}

void Settings::forget_channel(const VideoMap& videos) {
    if (videos_ != &videos) return;
    videos_ = nullptr;
    expired_pictures_ = nullptr;
}

}  // namespace qc
