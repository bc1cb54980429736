#pragma once
// The player's statistics: named fields, the one table that gives each its
// place in user.json, its range and its starting values, and what play does
// with them (paying, earning, the audience's payouts). Also the apps the game
// sells, by the names the list of bought apps stores.
#include <array>
#include <string>
#include <vector>

#include "form/json_form.h"
#include "form/number.h"

namespace qc {

inline constexpr int kStatCount = 19;
// The apps the game sells, by the names the list of bought apps stores.
inline constexpr const char* kChannelName = "DoZize";
inline constexpr const char* kBoosterName = "Sub and Like Hack";
inline constexpr const char* kMarketName = "Stock Market";
inline constexpr std::array<const char*, 3> kAppNames{kChannelName, kBoosterName, kMarketName};

// Every app the game sells: the three above, then any the program adds
// (a test's own app) before the first start.
const std::vector<std::string>& sold_app_names();
void also_sell(const std::string& name);
// Back to the three (a test that added an app ends).
void sell_only_the_game_apps();

struct Statistics {
    // Every price allows equality: holding exactly the price is enough.
    bool can_pay(const Num& price) const { return quibbets >= price; }
    // Takes the price when it can be paid; false (and nothing taken) otherwise.
    bool pay(const Num& price);
    // Adds to the quibbets held (a negative amount takes), stopping at the
    // bound a save may hold.
    void earn(const Num& amount);
    void update_pps_value();
    // What the channel's audience pays: a view, a like, a new subscriber.
    // Each returns what it paid.
    long long reward_view() {
        earn(like_give);
        return like_give;
    }
    long long reward_like();
    long long reward_subscriber();

    // The lists user.json holds: a new game's, a new round's (the golden
    // count kept), the current values, and the new round's with the finished
    // round's outcome in it (the golden quibbet and its bonus, or the
    // victory's count of 0). Each takes the day of the month as last_date.
    Json default_list() const;
    Json reset_list() const;
    Json current_list() const;
    Json awarded_list() const;
    // Takes every value from a list check_stats_list accepts.
    void load_list(const Json& list);

    // A new game's values; a new round's are the same but where the table in
    // statistics.cpp says otherwise.
    Num quibbets = 0;
    long long t_bear_fed = 0;
    long long pps = 0;
    long long likes = 0;
    long long subscribers = 0;
    long long views = 0;
    long long quibbets_per_click = 1;
    long long bear_feed_cost = 25;
    long long level = 0;
    long long level_up = 10;
    long long sub_cost = 500;
    std::string stock{};
    long long stock_buy_price = 0;
    bool daily_keywords = false;
    long long last_date = 1;
    long long golden_quibbets = 0;
    long long ppc_cost = 1;
    long long like_give = 5;
    long long like_cost = 10;
};

// Checks the first 19 entries of a statistics list; throws GameError naming `path`.
void check_stats_list(const Json& list, const std::string& path);
// Whether `path` holds a statistics list that loads whole: 19 entries or more,
// the first 19 as check_stats_list wants them. A short list (a new game) is
// refused: it brings back no progress, as a save or as a last good copy.
void check_stats_file(const std::string& path);
// What the start takes from user.json: the list, and how many entries the
// file held. 19 or more: the first 19. Fewer ([] is what a new game's file
// holds): a new game's list. Throws GameError naming the file for anything else.
struct StatsRead {
    Json list;
    size_t held = 0;
    bool new_game() const { return held < static_cast<size_t>(kStatCount); }
};
StatsRead read_stats_file(const std::string& path);
// Reads the list of bought apps: each app the game sells once, in the order
// first listed. A name the game does not sell buys nothing: it goes to
// `left_out` (quoted for a message), and a name listed again counts once.
// `listed` takes every name once, sold or not, in the file's order: the list
// the next save writes back (an app of another version keeps its place).
std::vector<std::string> read_purchased_apps(const std::string& path, std::vector<std::string>* left_out = nullptr,
                                             std::vector<std::string>* listed = nullptr);

}  // namespace qc
