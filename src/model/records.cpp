/*
 * Counts what the player does in two columns of tallies, the current round and all time, and keeps
 * them in one JSON file. Each event method hands a single step to both(), which applies it to the
 * two columns; finishing a round then clears the round's. Two member tables drive the writing and
 * the reading alike, so a tally's name and field are paired in one place. The reader serves twice:
 * to load the file, and to check what a save has written.
 */
#include "model/records.h"

#include <array>
#include <ctime>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/system.h"

namespace qc {

namespace {

// Each member of a column, by its name in the file; the order a file lists them in.
struct WholeMember {
    const char* name;
    // A pointer to member, so one row serves either column: t.*m.field is the round's tally or the
    // all-time one, depending on the t passed in.
    long long Tally::*field;
};
// Kept apart from the whole members because a Num is written by num_to_json and read by
// number_entry under its own limit.
struct NumMember {
    const char* name;
    Num Tally::*field;
};
// The array's size must match its rows: a larger one leaves rows with a null name, which the loops
// below would use as a key. Renaming a member makes the value stored under the old name go unread.
constexpr std::array<NumMember, 5> kNumMembers{{{"earned_by_clicks", &Tally::from_clicks},
                                                {"earned_by_income", &Tally::from_income},
                                                {"earned_by_videos", &Tally::from_videos},
                                                {"earned_by_stocks", &Tally::from_stocks},
                                                {"earned_by_awards", &Tally::from_awards}}};
constexpr std::array<WholeMember, 15> kWholeMembers{{{"clicks", &Tally::clicks},
                                                     {"feedings", &Tally::feedings},
                                                     {"highest_level", &Tally::highest_level},
                                                     {"rounds_finished", &Tally::rounds_finished},
                                                     {"golden_quibbets_won", &Tally::golden_won},
                                                     {"victories", &Tally::victories},
                                                     {"videos_posted", &Tally::videos_posted},
                                                     {"views", &Tally::views},
                                                     {"likes", &Tally::likes},
                                                     {"subscribers", &Tally::subscribers},
                                                     {"booster_purchases", &Tally::booster_purchases},
                                                     {"trades", &Tally::trades},
                                                     {"trade_profit", &Tally::trade_profit},
                                                     {"best_trade", &Tally::best_trade},
                                                     {"seconds_played", &Tally::seconds_played}}};
constexpr const char* kRoundMember = "this_round";
constexpr const char* kAllTimeMember = "all_time";
constexpr const char* kFirstGameMember = "first_game";
// "YYYY-MM-DD"
constexpr size_t kDateLength = 10;

Json column_to_json(const Tally& t) {
    Json out = Json::object();
    for (const NumMember& m : kNumMembers) out[m.name] = num_to_json(t.*m.field);
    for (const WholeMember& m : kWholeMembers) out[m.name] = t.*m.field;
    return out;
}

// A member the file lacks keeps the default of Tally, so files written before a row was added
// still load. A member outside the tables is ignored, and the next save does not write it back.
// `what` grows into the error's label, such as the path, then "this_round", then "clicks".
Tally column_from_json(const Json& j, const std::string& what) {
    if (!j.is_object()) throw GameError(what + " is not a JSON object of records");
    Tally t;
    for (const NumMember& m : kNumMembers)
        if (j.contains(m.name)) t.*m.field = number_entry(j[m.name], what + ": " + m.name, kRealSaveLimit);
    // The range reaches below zero because trade_profit and best_trade can be losses.
    for (const WholeMember& m : kWholeMembers)
        if (j.contains(m.name)) t.*m.field = whole_entry(j[m.name], what + ": " + m.name, -kSaveLimit, kSaveLimit);
    return t;
}

// Checks the shape alone: ten characters, dashes at indexes 4 and 7, digits elsewhere. Month and
// day are not held against a calendar.
bool plain_date(const std::string& s) {
    if (s.size() != kDateLength) return false;
    for (size_t k = 0; k < s.size(); ++k) {
        const bool dash = k == 4 || k == 7;
        if (dash ? s[k] != '-' : (s[k] < '0' || s[k] > '9')) return false;
    }
    return true;
}

// The date in local time. Its format has to satisfy plain_date, since save() reads the file back
// through read_records.
std::string today() {
    const std::time_t t = static_cast<std::time_t>(clock().now());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

// Both columns take the same step.
template <typename Step>
void both(Records& r, Step step) {
    // The step runs once per column, so it must work from the column it is given and leave what it
    // captured unchanged for the second run.
    step(r.round);
    step(r.all_time);
}

void add(long long& count, long long amount) { count = add_saved(count, amount); }
void add(Num& count, const Num& amount) { count = add_saved(count, amount); }

}  // namespace

void Records::clicked(const Num& earned) {
    both(*this, [&](Tally& t) {
        add(t.clicks, 1);
        add(t.from_clicks, earned);
    });
}

void Records::earned_income(const Num& amount) {
    both(*this, [&](Tally& t) { add(t.from_income, amount); });
}

void Records::earned_from_videos(const Num& amount) {
    both(*this, [&](Tally& t) { add(t.from_videos, amount); });
}

void Records::fed(long long level_after) {
    both(*this, [&](Tally& t) {
        add(t.feedings, 1);
        // A maximum, not a sum: the round's starts afresh with each round while the all-time one
        // stays.
        if (level_after > t.highest_level) t.highest_level = level_after;
    });
}

void Records::posted() {
    both(*this, [](Tally& t) { add(t.videos_posted, 1); });
}

void Records::audience(long long views, long long likes, long long subscribers) {
    both(*this, [&](Tally& t) {
        add(t.views, views);
        add(t.likes, likes);
        add(t.subscribers, subscribers);
    });
}

void Records::bought_from_booster() {
    both(*this, [](Tally& t) { add(t.booster_purchases, 1); });
}

void Records::sold_stock(long long profit) {
    // A sale's profit can pass the bound (a value near it bought far below zero): kept within it.
    profit = add_saved(0, profit);
    both(*this, [&](Tally& t) {
        // Tested before trades is counted, so a column's first sale sets the best even at a loss:
        // with -50 and then -20, best_trade goes from 0 to -50 to -20. One sale can be the round's
        // first without being the first of all time.
        if (t.trades == 0 || profit > t.best_trade) t.best_trade = profit;
        add(t.trades, 1);
        add(t.trade_profit, profit);
        add(t.from_stocks, Num(profit));
    });
}

void Records::played(double seconds) {
    if (!(seconds > 0)) return;  // a clock set back, or NaN, counts nothing
    // Passes are often shorter than a second, so fractions gather here until they make a whole
    // one: 0.4 and then 0.7 give 1.1, which counts 1 and carries about 0.1. The remainder is
    // shared by both columns, outlives a round's end and is not written to the file.
    unsaved_seconds_ += seconds;
    const auto whole = static_cast<long long>(unsaved_seconds_);
    if (whole == 0) return;
    unsaved_seconds_ -= static_cast<double>(whole);
    both(*this, [&](Tally& t) { add(t.seconds_played, whole); });
}

void Records::round_finished(bool victory, const Num& award) {
    both(*this, [&](Tally& t) {
        add(t.rounds_finished, 1);
        // Exactly one of the two counts rises. Both fields are long long, so the choice yields the
        // field itself for add to change.
        add(victory ? t.victories : t.golden_won, 1);
        add(t.from_awards, award);
    });
    // Cleared last: before the step, the new round would open with the finished round's end and
    // award already counted.
    round = Tally{};
}

Json Records::to_file() const {
    Json out = Json::object();
    out[kFirstGameMember] = first_game;
    out[kRoundMember] = column_to_json(round);
    out[kAllTimeMember] = column_to_json(all_time);
    return out;
}

bool Records::save() {
    // Set once and then kept, also in memory when the save fails, so a later try writes the same
    // date.
    if (first_game.empty()) first_game = today();
    // Checked as the next start reads it, as every save is.
    return save_file(kRecordsFile, to_json(to_file()), [](const std::string& path) { (void)read_records(path); });
}

// A missing file gives empty records, while one that is malformed or holds a bad member throws
// GameError naming the path. Each top-level member may be absent, which leaves its part at the
// default.
Records read_records(const std::string& path) {
    // A game folder from before the records: they start from nothing.
    if (file_missing(path)) return Records{};
    const Json j = read_json_file(path);
    if (!j.is_object()) throw GameError(path + ": not a JSON object of records");
    Records r;
    if (j.contains(kFirstGameMember)) {
        const Json& date = j[kFirstGameMember];
        // An empty string passes as no date yet, and the next save fills it in. The type is tested
        // first, so the text is only taken from a string.
        if (!date.is_string() || !(date.get<std::string>().empty() || plain_date(date.get<std::string>())))
            throw GameError(path + ": " + kFirstGameMember + " is not a date written YYYY-MM-DD");
        r.first_game = date.get<std::string>();
    }
    if (j.contains(kRoundMember)) r.round = column_from_json(j[kRoundMember], path + ": " + kRoundMember);
    if (j.contains(kAllTimeMember)) r.all_time = column_from_json(j[kAllTimeMember], path + ": " + kAllTimeMember);
    return r;
}

}  // namespace qc
