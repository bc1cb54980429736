#pragma once
// The player's records: what happened in this round and in all time, kept in
// data/records.json. No rule of the game reads them, and the round's end
// leaves the file to them: a new round starts the round's column again, all
// time goes on.
#include <string>

#include "form/json_form.h"
#include "form/number.h"

namespace qc {

// One column of the records. Every count stops at the bound a save accepts.
struct Tally {
    // The quibbets earned, by where they came from.
    Num from_clicks = 0;
    Num from_income = 0;   // the passive income of every pass
    Num from_videos = 0;   // views, likes and subscribers of the channel's videos
    Num from_stocks = 0;   // the profit of every sale (a loss takes)
    Num from_awards = 0;   // the round end's bonus for the golden quibbets held
    long long clicks = 0;  // on the quibbet
    long long feedings = 0;
    long long highest_level = 0;
    long long rounds_finished = 0;
    long long golden_won = 0;
    long long victories = 0;
    long long videos_posted = 0;
    long long views = 0;
    long long likes = 0;
    long long subscribers = 0;
    long long booster_purchases = 0;
    long long trades = 0;        // stocks sold
    long long trade_profit = 0;  // of all of them
    long long best_trade = 0;    // the largest profit of one sale; meaningful once trades > 0
    long long seconds_played = 0;
};

struct Records {
    Tally round;
    Tally all_time;
    // The local date of the first game these records saw, "YYYY-MM-DD";
    // empty until the first save gives it today's.
    std::string first_game;

    // What happens in play, each counted in both columns.
    void clicked(const Num& earned);
    void earned_income(const Num& amount);
    void earned_from_videos(const Num& amount);
    void fed(long long level_after);
    void posted();
    void audience(long long views, long long likes, long long subscribers);
    void bought_from_booster();
    void sold_stock(long long profit);
    // Time in play; whole seconds are counted, the rest waits for the next call.
    void played(double seconds);
    // A round ended: with a golden quibbet or the victory, and its award.
    // The round's column then starts again.
    void round_finished(bool victory, const Num& award);

    Json to_file() const;
    // Writes data/records.json (today's date as the first game's when none
    // was known yet); false when the disk refused it, which the player is told.
    bool save();

private:
    double unsaved_seconds_ = 0;
};

// Reads a records file; a missing one (a game folder from before the
// records) gives zeros. Throws GameError naming the file for a file that is
// not an object of known members, or holds a number out of bounds.
Records read_records(const std::string& path);

}  // namespace qc
