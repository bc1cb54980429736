#include "model/progress.h"

#include <cstdio>

#include "model/save_files.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/saves.h"
#include "platform/system.h"

namespace qc {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "quibbet-clicker: %s\n", line.c_str()); }

bool loads_whole(const std::string& path) {
    try {
        check_stats_file(path);
        return true;
    } catch (const GameError&) {
        return false;
    }
}

}  // namespace

Progress::Progress() {
    // The sweeps, the channel and each posted video delete and write in
    // images/posts: never through a link into someone else's folder. The
    // font and the sounds are the game's own files too, which an upgrade
    // replaces: the launcher copies into these folders.
    for (const char* folder : {kImagesFolder, kPostsFolder, kFontsFolder, kSoundsFolder}) require_own_folder(folder);
    // Saves cut short by a kill leave their temporaries behind; only ours go.
    remove_stale_save_temporaries();
    StatsRead read = read_stats_file(kUserFile);
    stats = std::move(read.list);
    load_stats();
    if (read.held > static_cast<size_t>(kStatCount))
        say(std::string(kUserFile) + ": holds " + std::to_string(read.held) + " entries; the first " +
            std::to_string(kStatCount) + " are the statistics, the rest is left out");
    // A new game over a last good copy that loads: that copy is the previous
    // game's progress, and the first save would replace it.
    if (read.new_game()) previous_game_to_keep = loads_whole(backup_path(kUserFile));
    std::vector<std::string> left_out;
    purchased_apps = read_purchased_apps(kPurchasedFile, &left_out);
    for (const std::string& name : left_out)
        say(std::string(kPurchasedFile) + ": " + name + " is not an app the game sells; it is left out");
    records = read_records(kRecordsFile);
}

void Progress::load_stats() { load_list(stats); }

bool Progress::keep_previous_game() {
    if (!previous_game_to_keep) return true;
    try {
        const std::string kept = keep_copy(kUserFile, "before-new-game", backup_path(kUserFile));
        say(std::string(kUserFile) + ": a new game started; the previous game's last good copy is kept as " + kept);
        previous_game_to_keep = false;
        return true;
    } catch (const GameError& e) {
        // Until it is kept, the copy stays in place: user.json is saved without refreshing it.
        if (!keep_failed) report_problem(std::string(e.what()) + " (the previous game's last good copy stays as " +
                                         backup_path(kUserFile) + " until it can be kept)");
        keep_failed = true;
        return false;
    }
}

bool Progress::save() {
    stats = current_list();
    bool ok = write_save(kUserFile, to_json(stats), keep_previous_game());
    Json apps = Json::array();
    for (const auto& a : purchased_apps) apps.push_back(a);
    ok = write_save(kPurchasedFile, to_json(apps)) && ok;
    ok = records.save() && ok;
    return videos.save() && ok;
}

bool Progress::reset_round(bool award) {
    purchased_apps.clear();
    // The list loaded is the reset list: even when the disk refuses it, the
    // new round starts from it rather than replaying the finished one.
    stats = reset_list();
    const bool ok = reset_save_files(to_json(award ? awarded_list() : stats), keep_previous_game());
    load_stats();
    return ok;
}

void Progress::update_like_sub() {
    for (auto& [id, rec] : videos.posted) {
        subscribers = add_saved(subscribers, rec.new_subscribers);
        likes = add_saved(likes, rec.new_likes);
        rec.new_subscribers = 0;
        rec.new_likes = 0;
    }
}

}  // namespace qc
