#include "model/settings.h"

#include <algorithm>
#include <array>
#include <variant>

#include "form/text.h"
#include "model/brands.h"
#include "model/stocks.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/saves.h"

namespace qc {

namespace {

// pps is rebuilt every frame from subscribers and level, so it may reach ten
// times the largest subscriber count plus the level's share: the game saves it
// and must read it back.
constexpr long long kPpsLimit = 10 * kSaveLimit + 10 * 5;

using Member = std::variant<Num Settings::*, long long Settings::*, std::string Settings::*, bool Settings::*>;

// One statistic of the saved list: where it lives, what a save may hold, and
// what a fresh game and a fresh round start from. The list's order is the
// table's order, so loading, checking and writing cannot disagree.
struct Stat {
    const char* name;
    Member member;
    long long lo, hi;       // a whole number's range; a quibbets count's magnitude is hi
    Json first, reset;      // the default list's and the reset list's value
    bool today = false;     // every list takes the day of the month when it is built
    bool kept = false;      // the reset list keeps the current value
};

const std::array<Stat, kStatCount>& stat_table() {
    constexpr long long L = kSaveLimit;
    static const std::array<Stat, kStatCount> table{{
        {"quibbets", &Settings::quibbets, -kRealSaveLimit, kRealSaveLimit, 0, 0},
        {"t_bear_fed", &Settings::t_bear_fed, -L, L, 0, 0},
        {"pps", &Settings::pps, -kPpsLimit, kPpsLimit, 0, 0},
        {"likes", &Settings::likes, -L, L, 0, 0},
        {"subscribers", &Settings::subscribers, -L, L, 0, 0},
        {"views", &Settings::views, -L, L, 0, 0},
        {"quibbets_per_click", &Settings::quibbets_per_click, -L, L, 1, 1},
        {"bear_feed_cost", &Settings::bear_feed_cost, -L, L, 25, 25},
        // The bear's picture is named by its level: only 0..10 have one.
        {"level", &Settings::level, 0, 10, 0, 0},
        {"level_up", &Settings::level_up, -L, L, 10, 10},
        {"sub_cost", &Settings::sub_cost, -L, L, 500, 1000},
        {"stock", &Settings::stock, 0, 0, "", ""},
        {"stock_buy_price", &Settings::stock_buy_price, -L, L, 0, 0},
        {"daily_keywords", &Settings::daily_keywords, 0, 0, false, false},
        {"last_date", &Settings::last_date, -L, L, nullptr, nullptr, true},
        {"golden_quibbets", &Settings::golden_quibbets, 0, L, 0, nullptr, false, true},
        {"ppc_cost", &Settings::ppc_cost, -L, L, 1, 1},
        {"like_give", &Settings::like_give, -L, L, 5, 5},
        {"like_cost", &Settings::like_cost, -L, L, 10, 10},
    }};
    return table;
}

Json value_of(const Settings& s, const Member& member) {
    return std::visit(
        [&](auto field) -> Json {
            if constexpr (std::is_same_v<decltype(field), Num Settings::*>) return num_to_json(s.*field);
            else return Json(s.*field);
        },
        member);
}

enum class Which { Default, Reset, Current };

Json build_list(const Settings& s, Which which) {
    Json list = Json::array();
    for (const Stat& stat : stat_table()) {
        if (stat.today) list.push_back(clock().day_of_month());
        else if (which == Which::Current || (which == Which::Reset && stat.kept)) list.push_back(value_of(s, stat.member));
        else list.push_back(which == Which::Default ? stat.first : stat.reset);
    }
    return list;
}

}  // namespace

void check_stats_list(const Json& list, const std::string& path) {
    for (size_t k = 0; k < stat_table().size(); ++k) {
        const Stat& stat = stat_table()[k];
        const Json& v = list[k];
        const std::string what = path + ": entry " + std::to_string(k) + " (" + stat.name + ")";
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, Num Settings::*>) {
                    number_entry(v, what, stat.hi);
                } else if constexpr (std::is_same_v<Field, long long Settings::*>) {
                    whole_entry(v, what, stat.lo, stat.hi);
                } else if constexpr (std::is_same_v<Field, std::string Settings::*>) {
                    if (!v.is_string()) throw GameError(what + " is not a text");
                } else {
                    if (!v.is_boolean()) throw GameError(what + " is not true or false");
                }
            },
            stat.member);
    }
}

namespace {

// A list of statistics as a file may hold it: the whole list the game writes,
// or a short one that starts a new game ([] is what a new game's file holds).
// Everything else is refused. Returns whether the list is whole.
bool check_user_list(const Json& list, const std::string& path) {
    if (!list.is_array()) throw GameError(path + ": not a JSON list of statistics");
    const size_t count = static_cast<size_t>(kStatCount);
    if (list.size() > count)
        throw GameError(path + ": holds " + std::to_string(list.size()) + " entries, more than the " +
                        std::to_string(count) + " statistics the game writes");
    if (list.size() == count) {
        check_stats_list(list, path);
        return true;
    }
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k].is_structured())
            throw GameError(path + ": entry " + std::to_string(k) + " is " +
                            (list[k].is_array() ? "a list" : "a JSON object") + ", not a statistic");
    return false;
}

// Whether `path` holds what the game can start from instead of a cut-short list.
bool loads_whole(const std::string& path) {
    try {
        check_stats_file(path);
        return true;
    } catch (const GameError&) {
        return false;
    }
}

// An app name as a message shows it: quoted, escaped, and cut when long.
std::string shown_name(const std::string& name) {
    constexpr size_t kShown = 40;
    if (name.size() <= kShown) return "\"" + escape_invalid_utf8(name) + "\"";
    return "\"" + escape_invalid_utf8(name.substr(0, kShown)) + "...\" (" + std::to_string(name.size()) + " bytes)";
}

}  // namespace

void check_stats_file(const std::string& path) {
    const Json list = read_json_file(path);
    if (!check_user_list(list, path))
        throw GameError(path + ": holds " + std::to_string(list.size()) + " of the " + std::to_string(kStatCount) +
                        " statistics the game writes");
}

std::vector<std::string> read_purchased_apps(const std::string& path) {
    const Json apps = read_json_file(path);
    if (!apps.is_array()) throw GameError(path + ": not a JSON list of app names");
    if (apps.size() > kAppNames.size())
        throw GameError(path + ": lists " + std::to_string(apps.size()) + " apps, but the game sells only " +
                        std::to_string(kAppNames.size()));
    std::vector<std::string> names;
    for (const auto& entry : apps) {
        if (!entry.is_string()) throw GameError(path + ": an entry is not a text");
        const std::string& name = entry.get_ref<const std::string&>();
        if (std::find(kAppNames.begin(), kAppNames.end(), name) == kAppNames.end())
            throw GameError(path + ": " + shown_name(name) +
                            " is not an app the game sells (DoZize, Sub and Like Hack, Stock Market)");
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw GameError(path + ": " + shown_name(name) + " is listed twice, but an app is bought once");
        names.push_back(name);
    }
    return names;
}

void remove_stale_save_temporaries() {
    // A save's last good copy ("<name>.bak") is replaced the same way.
    const auto is_save = [](std::string_view target, std::string_view name) {
        return target == name || (target.size() == name.size() + 4 && target.starts_with(name) && target.ends_with(".bak"));
    };
    const auto named = [is_save](std::initializer_list<std::string_view> names) {
        return [names, is_save](std::string_view target) {
            for (std::string_view n : names)
                if (is_save(target, n)) return true;
            return false;
        };
    };
    remove_stale_temporaries(kUsersFolder, named({"user.json", "purchased_apps.json"}));
    remove_stale_temporaries(kDataFolder, named({"videos.json", "keywords.json", "preferences.json"}));
    remove_stale_temporaries(kStocksFolder, [is_save](std::string_view target) {
        for (const char* brand : kBrands)
            if (is_save(target, std::string(brand) + ".json")) return true;
        return false;
    });
    remove_stale_temporaries(kPostsFolder, [](std::string_view target) {
        return target.size() == 10 && target.substr(6) == ".png" && is_post_id(std::string(target.substr(0, 6)));
    });
}

Settings::Settings() {
    // The sweeps, the channel and each posted video delete and write in
    // images/posts: never through a link into someone else's folder.
    require_own_folder(kImagesFolder);
    require_own_folder(kPostsFolder);
    // Saves cut short by a kill leave their temporaries behind; only ours go.
    remove_stale_save_temporaries();
    stats = read_json_file(kUserFile);
    if (!check_user_list(stats, kUserFile)) {
        // A short list starts a new game from the defaults. The game itself
        // never writes one: beside a last good copy it is a damaged file (cut
        // short, say), and starting afresh would throw the progress away and
        // the copy with it at the next save.
        if (loads_whole(backup_path(kUserFile)))
            throw GameError(std::string(kUserFile) + ": holds only " + std::to_string(stats.size()) + " of the " +
                            std::to_string(kStatCount) + " statistics the game writes: the file is damaged");
        stats = default_list();
    }
    load_stats();
    purchased_apps = read_purchased_apps(kPurchasedFile);
}

void Settings::load_stats() {
    for (size_t k = 0; k < stat_table().size(); ++k) {
        const Json& v = stats[k];
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, Num Settings::*>) this->*field = json_to_num(v, stat_table()[k].name);
                else if constexpr (std::is_same_v<Field, long long Settings::*>) this->*field = v.get<long long>();
                else if constexpr (std::is_same_v<Field, std::string Settings::*>) this->*field = v.get<std::string>();
                else this->*field = v.get<bool>();
            },
            stat_table()[k].member);
    }
}

Json Settings::default_list() const { return build_list(*this, Which::Default); }
Json Settings::reset_list() const { return build_list(*this, Which::Reset); }
// The day of saving goes in as last_date; the field itself keeps its value.
Json Settings::current_list() const { return build_list(*this, Which::Current); }

Json Settings::awarded_list() const {
    Json list = reset_list();
    const long long golden = golden_quibbets + 1;
    if (golden >= 5) {
        list[15] = 0;  // the victory starts the count again, with no bonus
    } else {
        list[0] = golden * 5000;
        list[15] = golden;
    }
    return list;
}

bool Settings::pay(const Num& price) {
    if (!can_pay(price)) return false;
    earn(Num(0) - price);
    return true;
}

void Settings::earn(const Num& amount) { quibbets = add_saved(quibbets, amount); }

namespace {

// What each file's loader makes of it, for the saves to read back.
void check_apps_file(const std::string& path) { (void)read_purchased_apps(path); }
void check_videos_file(const std::string& path) { (void)video_map_from_json(read_json_file(path), path); }

}  // namespace

bool Settings::save_stats() {
    stats = current_list();
    bool ok = save_file(kUserFile, to_json(stats), check_stats_file);
    Json apps = Json::array();
    for (const auto& a : purchased_apps) apps.push_back(a);
    ok = save_file(kPurchasedFile, to_json(apps), check_apps_file) && ok;
    if (save_file(kVideosFile, video_dict ? to_json(video_map_to_json(*video_dict)) : "{}", check_videos_file)) {
        if (expired_pictures && video_dict) remove_expired_pictures(*expired_pictures, *video_dict);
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
    bool ok = save_file(kUserFile, to_json(award ? awarded_list() : stats), check_stats_file);
    ok = save_file(kPurchasedFile, "[]", check_apps_file) && ok;
    ok = save_file(kVideosFile, "{}", check_videos_file) && ok;
    // Alphabetical, as the reset always wrote them.
    std::array<std::string, kBrands.size()> names;
    std::copy(kBrands.begin(), kBrands.end(), names.begin());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) ok = save_file(stock_history_path(name), "[[0], [0]]", check_history_file) && ok;
    load_stats();
    return ok;
}

void Settings::update_pps_value() {
    // Ten times the subscribers' bound at most, which the loader allows for.
    pps = mul_capped(subscribers, subscribers >= 50 ? 10 : 5);
    pps = add_capped(pps, mul_capped(level, 5));
}

void Settings::get_like_view(long long option) {
    if (option == 0) earn(like_give);
    else if (option == 2) earn(100);
    else earn(10);
}

void Settings::update_like_sub() {
    if (!video_dict) return;
    for (auto& [id, rec] : *video_dict) {
        subscribers = add_saved(subscribers, rec.new_subscribers);
        likes = add_saved(likes, rec.new_likes);
        rec.new_subscribers = 0;
        rec.new_likes = 0;
    }
}

}  // namespace qc
