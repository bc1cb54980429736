#include "model/statistics.h"

#include <algorithm>
#include <array>
#include <variant>

#include "form/text.h"
#include "model/rules.h"
#include "platform/system.h"

namespace qc {

namespace {

std::vector<std::string>& sold_names() {
    static std::vector<std::string> names(kAppNames.begin(), kAppNames.end());
    return names;
}

}  // namespace

const std::vector<std::string>& sold_app_names() { return sold_names(); }

void also_sell(const std::string& name) {
    if (std::find(sold_names().begin(), sold_names().end(), name) == sold_names().end()) sold_names().push_back(name);
}

void sell_only_the_game_apps() { sold_names().assign(kAppNames.begin(), kAppNames.end()); }

namespace {

// pps is rebuilt every frame from subscribers and level, so it may reach ten
// times the largest subscriber count plus the level's share: the game saves it
// and must read it back.
constexpr long long kPpsLimit = 10 * kSaveLimit + kTopLevel * 5;

using Member = std::variant<Num Statistics::*, long long Statistics::*, std::string Statistics::*, bool Statistics::*>;

// One statistic of the saved list: where it lives, what a save may hold, and
// what a fresh round starts from. A fresh game starts from the fields' own
// values (statistics.h). The list's order is the table's order, so loading,
// checking and writing cannot disagree.
struct Stat {
    const char* name;
    Member member;
    long long lo, hi;       // a whole number's range; a quibbets count's magnitude is hi
    Json reset = nullptr;   // the reset list's value where it differs from a fresh game's
    bool today = false;     // every list takes the day of the month when it is built
    bool kept = false;      // the reset list keeps the current value
};

const std::array<Stat, kStatCount>& stat_table() {
    constexpr long long L = kSaveLimit;
    static const std::array<Stat, kStatCount> table{{
        {"quibbets", &Statistics::quibbets, -kRealSaveLimit, kRealSaveLimit},
        {"t_bear_fed", &Statistics::t_bear_fed, -L, L},
        {"pps", &Statistics::pps, -kPpsLimit, kPpsLimit},
        {"likes", &Statistics::likes, -L, L},
        {"subscribers", &Statistics::subscribers, -L, L},
        {"views", &Statistics::views, -L, L},
        {"quibbets_per_click", &Statistics::quibbets_per_click, -L, L},
        {"bear_feed_cost", &Statistics::bear_feed_cost, -L, L},
        // The bear's picture is named by its level: only 0..10 have one.
        {"level", &Statistics::level, 0, kTopLevel},
        {"level_up", &Statistics::level_up, -L, L},
        {"sub_cost", &Statistics::sub_cost, -L, L, 1000},
        {"stock", &Statistics::stock, 0, 0},
        {"stock_buy_price", &Statistics::stock_buy_price, -L, L},
        {"daily_keywords", &Statistics::daily_keywords, 0, 0},
        {"last_date", &Statistics::last_date, -L, L, nullptr, true},
        {"golden_quibbets", &Statistics::golden_quibbets, 0, L, nullptr, false, true},
        {"ppc_cost", &Statistics::ppc_cost, -L, L},
        {"like_give", &Statistics::like_give, -L, L},
        {"like_cost", &Statistics::like_cost, -L, L},
    }};
    return table;
}

Json value_of(const Statistics& s, const Member& member) {
    return std::visit(
        [&](auto field) -> Json {
            if constexpr (std::is_same_v<decltype(field), Num Statistics::*>) return num_to_json(s.*field);
            else return Json(s.*field);
        },
        member);
}

enum class Which { Default, Reset, Current };

Json build_list(const Statistics& s, Which which) {
    static const Statistics fresh;
    Json list = Json::array();
    for (const Stat& stat : stat_table()) {
        if (stat.today) list.push_back(clock().day_of_month());
        else if (which == Which::Current || (which == Which::Reset && stat.kept)) list.push_back(value_of(s, stat.member));
        else if (which == Which::Reset && !stat.reset.is_null()) list.push_back(stat.reset);
        else list.push_back(value_of(fresh, stat.member));
    }
    return list;
}

// The entry of `list` that holds the statistic `member`: lists are written
// by the table's order, and read here by name.
Json& entry(Json& list, const Member& member) {
    for (size_t k = 0; k < stat_table().size(); ++k)
        if (stat_table()[k].member == member) return list[k];
    throw GameError("no statistic of that name");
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
                if constexpr (std::is_same_v<Field, Num Statistics::*>) {
                    number_entry(v, what, stat.hi);
                } else if constexpr (std::is_same_v<Field, long long Statistics::*>) {
                    whole_entry(v, what, stat.lo, stat.hi);
                } else if constexpr (std::is_same_v<Field, std::string Statistics::*>) {
                    if (!v.is_string()) throw GameError(what + " is not a text");
                } else {
                    if (!v.is_boolean()) throw GameError(what + " is not true or false");
                }
            },
            stat.member);
    }
}

namespace {

// A list of statistics as a file may hold it: the whole list the game writes
// (the first 19 of a longer one count), or a short one that starts a new game
// ([] is what a new game's file holds). Returns whether the list is whole.
bool check_user_list(const Json& list, const std::string& path) {
    if (!list.is_array()) throw GameError(path + ": not a JSON list of statistics");
    if (list.size() < static_cast<size_t>(kStatCount)) return false;
    check_stats_list(list, path);
    return true;
}

// An app name as a message shows it.
std::string shown_name(const std::string& name) { return quoted_text(name); }

}  // namespace

void check_stats_file(const std::string& path) {
    const Json list = read_json_file(path);
    if (!check_user_list(list, path))
        throw GameError(path + ": holds " + std::to_string(list.size()) + " of the " + std::to_string(kStatCount) +
                        " statistics the game writes");
}

std::vector<std::string> read_purchased_apps(const std::string& path, std::vector<std::string>* left_out,
                                             std::vector<std::string>* listed) {
    const std::vector<std::string>& sold = sold_app_names();
    const Json apps = read_json_file(path);
    if (!apps.is_array()) throw GameError(path + ": not a JSON list of app names");
    std::vector<std::string> names;
    for (const auto& entry : apps) {
        if (!entry.is_string()) throw GameError(path + ": an entry is not a text");
        const std::string& name = entry.get_ref<const std::string&>();
        const bool sells = std::find(sold.begin(), sold.end(), name) != sold.end();
        if (sells && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        // A name of another game or version buys nothing; a second mention, nothing more.
        if (!sells && left_out) left_out->push_back(shown_name(name));
        if (listed && std::find(listed->begin(), listed->end(), name) == listed->end()) listed->push_back(name);
    }
    return names;
}

StatsRead read_stats_file(const std::string& path) {
    Json list = read_json_file(path);
    const size_t held = list.size();
    if (!check_user_list(list, path)) return {build_list(Statistics{}, Which::Default), held};
    if (held > static_cast<size_t>(kStatCount)) list.erase(list.begin() + kStatCount, list.end());
    return {std::move(list), held};
}

void Statistics::load_list(const Json& list) {
    for (size_t k = 0; k < stat_table().size(); ++k) {
        const Json& v = list[k];
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, Num Statistics::*>) this->*field = json_to_num(v, stat_table()[k].name);
                else if constexpr (std::is_same_v<Field, long long Statistics::*>) this->*field = v.get<long long>();
                else if constexpr (std::is_same_v<Field, std::string Statistics::*>) this->*field = v.get<std::string>();
                else this->*field = v.get<bool>();
            },
            stat_table()[k].member);
    }
}

Json Statistics::default_list() const { return build_list(*this, Which::Default); }
Json Statistics::reset_list() const { return build_list(*this, Which::Reset); }
// The day of saving goes in as last_date; the field itself keeps its value.
Json Statistics::current_list() const { return build_list(*this, Which::Current); }

Json Statistics::awarded_list() const {
    Json list = reset_list();
    const long long golden = golden_quibbets + 1;
    if (wins_the_game(golden)) {
        entry(list, &Statistics::golden_quibbets) = 0;  // the victory starts the count again, with no bonus
    } else {
        entry(list, &Statistics::quibbets) = golden_bonus(golden);
        entry(list, &Statistics::golden_quibbets) = golden;
    }
    return list;
}

bool Statistics::pay(const Num& price) {
    if (!can_pay(price)) return false;
    earn(Num(0) - price);
    return true;
}

void Statistics::earn(const Num& amount) { quibbets = add_saved(quibbets, amount); }

void Statistics::update_pps_value() {
    // Ten times the subscribers' bound at most, which the loader allows for.
    pps = mul_capped(subscribers, subscribers >= 50 ? 10 : 5);
    pps = add_capped(pps, mul_capped(level, 5));
}

long long Statistics::reward_like() {
    earn(kLikePayout);
    return kLikePayout;
}
long long Statistics::reward_subscriber() {
    earn(kSubscriberPayout);
    return kSubscriberPayout;
}

}  // namespace qc
