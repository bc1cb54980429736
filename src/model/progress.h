#pragma once
// What the screens hold of the player's game: the statistics (statistics.h),
// the bought apps, and the channel's videos (channel_videos.h); read from and
// written to the set of save files (save_files.h). The game's fixed rules
// are in rules.h.
#include <string>
#include <string_view>
#include <vector>

#include "form/json_form.h"
#include "model/channel_videos.h"
#include "model/records.h"
#include "model/purchases.h"
#include "model/rules.h"
#include "model/save_files.h"
#include "model/statistics.h"

namespace qc {

struct Progress : Statistics {
    // Sweeps the temporaries of interrupted saves, then reads the statistics
    // and the bought apps; throws GameError naming the file when one is
    // missing, unreadable, malformed, of the wrong types, or holds a number
    // out of the range the game can step safely. A statistics list cut short
    // starts a new game (read_stats_file); a longer one gives its first 19.
    Progress();

    // Takes the values of `stats`, the list last read or written.
    void load_stats();
    // Writes the statistics, the bought apps, the video map and the records. A file that
    // cannot be written keeps its old content; the player is told. Returns
    // whether every file was written.
    bool save();
    // With `award`, user.json receives the round's outcome at once (the golden
    // quibbet and its bonus, or the victory's count of 0), while memory takes
    // the reset list until the round-end screen gives the outcome: a kill
    // during that screen cannot lose it.
    bool reset_round(bool award = false);
    // Moves the videos' new likes and subscribers into the totals.
    void update_like_sub();

    // ---- the main screen's clicks, by the rules of purchases.h ----
    // A click on the quibbet earns the quibbets per click; returns them.
    long long click_quibbet();
    // A pass's passive income, a tenth of the pps, at `now`; the time since
    // the last pass counts as played.
    void earn_income(double now);
    // Feeds the bear; the feeding that ends the round stops play (game_running).
    Feeding feed_bear();
    // Buys the app `name`: paid, it is open for the rest of the run and in
    // the list the next save writes.
    AppPurchase buy_app(const std::string& name, long long price, long long level_needed);
    // Whether the player may open the app `name` now, without paying.
    bool app_open(std::string_view name) const;

    static constexpr long long post_cost = kPostPrice;
    // Play goes on; cleared by the feeding that ends the round, set again
    // once the round-end screens give the next round.
    bool game_running = true;

    Json stats = Json::array();
    // What data/users/purchased_apps.json holds: the apps bought in this
    // round (the saved game's at the start), in the order bought. The round's
    // reset empties it, so a restart unlocks only what the new round bought.
    std::vector<std::string> apps_bought_this_round;
    // The apps the player may open for the rest of the run: the saved list's
    // at the start and every one bought since. The round's reset keeps them.
    std::vector<std::string> apps_open_this_run;
    // Every name the file listed, sold or not, once each in its order: the
    // save writes it back, then the apps bought since. A name of another
    // version of the game buys nothing here and is not lost.
    std::vector<std::string> listed_apps;
    // This round's and all time's: no rule reads them; every save writes them.
    Records records;
    // Read when the channel starts, after the market: every save writes them,
    // and the totals take their new likes and subscribers.
    ChannelVideos videos;

    // A new game started over the last good copy of a previous one: before
    // a save replaces that copy, it is kept under a name of its own
    // ("user.json.before-new-game-<date>-<time>"). Until that works, saves
    // leave the copy as it is. Returns whether the copy may be replaced.
    bool keep_previous_game();
    bool previous_game_to_keep = false;
    // A short list that is not a new game's [] (18 entries, or the list
    // nested a level too deep) is what the player's file held: before a save
    // replaces it, it is kept as "user.json.short-list-<date>-<time>". Until
    // that works, user.json is not written. Returns whether it may be.
    bool keep_short_list();
    size_t short_list_held = 0;  // the entries of a short list still to keep; 0: none

private:
    double last_income_at = -1;  // none yet
    // What the round's reset gives `row`'s state in memory.
    void reset_in_memory(const SaveFile& row);
    bool keep_failed = false;  // told once
    bool short_keep_failed = false;  // told once
};

}  // namespace qc
