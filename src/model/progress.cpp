#include "model/progress.h"

#include <algorithm>
#include <cstdio>

#include "model/save_files.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/saves.h"
#include "platform/system.h"

namespace qc {

namespace {

constexpr double kLongestPassPlayed = 1.0;  // seconds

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
    // The saves' own folders too: data/ itself may be a link (to a synced
    // folder), the folders in it may not, or the saves would land elsewhere.
    for (const char* folder : {kUsersFolder, kStocksFolder}) require_own_folder(folder);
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
    if (read.new_game()) short_list_held = read.held;
    std::vector<std::string> left_out;
    apps_bought_this_round = read_purchased_apps(kPurchasedFile, &left_out, &listed_apps);
    apps_open_this_run = apps_bought_this_round;
    for (const std::string& name : left_out)
        say(std::string(kPurchasedFile) + ": " + name +
            " is not an app the game sells; it buys nothing and stays in the list");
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

bool Progress::keep_short_list() {
    if (short_list_held == 0) return true;
    try {
        const std::string kept = keep_copy(kUserFile, "short-list");
        say(std::string(kUserFile) + ": held " + std::to_string(short_list_held) + " of the " +
            std::to_string(kStatCount) + " statistics the game writes, so a new game started; what it held is kept as " +
            kept);
        short_list_held = 0;
        return true;
    } catch (const GameError& e) {
        if (!short_keep_failed) report_problem(std::string(e.what()) + " (" + kUserFile +
                                               " is not saved until what it held can be kept)");
        short_keep_failed = true;
        return false;
    }
}

bool Progress::save() {
    stats = current_list();
    bool ok = keep_short_list() && write_save(kUserFile, to_json(stats), keep_previous_game());
    Json apps = Json::array();
    for (const auto& a : listed_apps) apps.push_back(a);
    for (const auto& a : apps_bought_this_round)
        if (std::find(listed_apps.begin(), listed_apps.end(), a) == listed_apps.end()) apps.push_back(a);
    ok = write_save(kPurchasedFile, to_json(apps)) && ok;
    ok = records.save() && ok;
    return videos.save() && ok;
}

bool Progress::reset_round(bool award) {
    if (award) {
        // Counted with the award itself: a kill during the round-end screens loses neither.
        const long long golden = golden_quibbets + 1;
        const bool victory = wins_the_game(golden);
        records.round_finished(victory, victory ? Num(0) : Num(golden_bonus(golden)));
    }
    // The list loaded is the reset list: even when the disk refuses it, the
    // new round starts from it rather than replaying the finished one.
    stats = reset_list();
    const bool user = keep_short_list();
    const bool reset = reset_save_files(to_json(award ? awarded_list() : stats), keep_previous_game(), user,
                                        [this](const SaveFile& row) { reset_in_memory(row); });
    return (!award || records.save()) && reset && user;
}

void Progress::reset_in_memory(const SaveFile& row) {
    if (row.name == kStatsRow) load_stats();
    else if (row.name == kPurchasedRow) {
        apps_bought_this_round.clear();
        listed_apps.clear();
    }
}

long long Progress::click_quibbet() {
    earn(quibbets_per_click);
    records.clicked(quibbets_per_click);
    return quibbets_per_click;
}

void Progress::earn_income(double now) {
    const Num income = static_cast<double>(pps) / 10.0;
    earn(income);
    records.earned_income(income);
    // A pass lasts a little over 100 ms; a longer gap (the machine asleep, a
    // chart open) counts no more than a pass would.
    if (last_income_at >= 0) records.played(std::min(now - last_income_at, kLongestPassPlayed));
    last_income_at = now;
}

Feeding Progress::feed_bear() {
    const Feeding outcome = qc::feed_bear(*this);
    if (outcome.fed) records.fed(level);
    if (outcome.ends_round) game_running = false;
    return outcome;
}

AppPurchase Progress::buy_app(const std::string& name, long long price, long long level_needed) {
    const AppPurchase outcome = qc::buy_app(*this, price, level_needed);
    if (outcome == AppPurchase::Bought) {
        apps_bought_this_round.push_back(name);
        if (!app_open(name)) apps_open_this_run.push_back(name);
    }
    return outcome;
}

bool Progress::app_open(std::string_view name) const {
    return std::find(apps_open_this_run.begin(), apps_open_this_run.end(), name) != apps_open_this_run.end();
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
