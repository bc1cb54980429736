#pragma once
// The player's statistics, the game's few fixed settings and the save files.
#include <array>
#include <string>
#include <vector>

#include "form/json_form.h"
#include "form/number.h"
#include "model/video_record.h"

namespace qc {

inline constexpr int kStatCount = 19;
// The apps the game sells, by the names the list of bought apps stores.
inline constexpr const char* kChannelName = "DoZize";
inline constexpr const char* kBoosterName = "Sub and Like Hack";
inline constexpr const char* kMarketName = "Stock Market";
inline constexpr std::array<const char*, 3> kAppNames{kChannelName, kBoosterName, kMarketName};

struct Settings {
    // Reads the statistics and the bought apps; throws GameError naming the file
    // when one is missing, unreadable, malformed, of the wrong types, holds
    // a number out of the range the game can step safely, or holds what the
    // game never writes. A statistics list shorter than the game writes starts
    // a new game, unless the file has a last good copy that loads: then it is
    // a damaged file like any other, and the error says so.
    Settings();

    void load_stats();
    // Writes the statistics, the bought apps and the video map. A file that
    // cannot be written keeps its old content; the player is told. Returns
    // whether every file was written.
    bool save_stats();
    // With `award`, user.json receives the round's outcome at once (the golden
    // quibbet and its bonus, or the victory's count of 0), while memory takes
    // the reset list until the round-end screen gives the outcome: a kill
    // during that screen cannot lose it.
    bool reset_stats(bool award = false);
    void update_pps_value();
    void get_like_view(long long option);
    void update_like_sub();

    // Every price allows equality: holding exactly the price is enough.
    bool can_pay(const Num& price) const { return quibbets >= price; }
    // Takes the price when it can be paid; false (and nothing taken) otherwise.
    bool pay(const Num& price);
    // Adds to the quibbets held (a negative amount takes), stopping at the
    // bound a save may hold.
    void earn(const Num& amount);

    Json default_list() const;
    Json reset_list() const;
    Json current_list() const;
    Json awarded_list() const;  // the reset list with the round's outcome in it

    const int screen_width = 1200;
    const int screen_height = 600;
    const int post_cost = 10;
    bool game_running = true;

    Json stats = Json::array();
    std::vector<std::string> purchased_apps;

    // The channel's live videos, handed over by the channel when it is made:
    // every save writes them, and the totals take their new likes and subscribers.
    VideoMap* video_dict = nullptr;
    // Pictures of expired videos, deleted once a save of the map without them succeeded.
    std::vector<std::string>* expired_pictures = nullptr;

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
    std::string stock;
    long long stock_buy_price = 0;
    bool daily_keywords = false;
    long long last_date = 1;
    long long golden_quibbets = 0;
    long long ppc_cost = 1;
    long long like_give = 5;
    long long like_cost = 10;
};

// Checks the 19 entries of a statistics list; throws GameError naming `path`.
void check_stats_list(const Json& list, const std::string& path);
// Whether `path` holds a statistics list as the game writes it: 19 entries, each
// as check_stats_list wants it. A short list (a new game) is refused too.
void check_stats_file(const std::string& path);
// Reads the list of bought apps: each app the game sells at most once.
std::vector<std::string> read_purchased_apps(const std::string& path);

// Removes the temporary files of saves that a kill interrupted.
void remove_stale_save_temporaries();

}  // namespace qc
