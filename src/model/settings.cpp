#include "model/settings.h"

#include <cstdio>

#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/main.h"
#include "platform/platform.h"

namespace qc {

namespace {

constexpr const char* kStatNames[kStatCount] = {
    "quibbets", "t_bear_fed", "pps", "likes", "subscribers", "views", "quibbets_per_click",
    "bear_feed_cost", "level", "level_up", "sub_cost", "stock", "stock_buy_price", "daily_keywords",
    "last_date", "golden_quibbets", "ppc_cost", "like_give", "like_cost"};

// Past 2^53 a real count no longer changes by one quibbet: a click stops counting.
constexpr long long kQuibbetsLimit = 1LL << 53;
// pps is rebuilt every frame from subscribers and level, so it may reach ten
// times the largest subscriber count plus the level's share: the game saves it
// and must read it back.
constexpr long long kPpsLimit = 10 * kSaveLimit + 10 * 5;

struct WholeRange {
    long long lo, hi;
};

WholeRange whole_range(int k) {
    switch (k) {
        case 2: return {-kPpsLimit, kPpsLimit};
        case 8: return {0, 10};  // the bear's picture is named by its level: only 0..10 have one
        case 15: return {0, kSaveLimit};
        default: return {-kSaveLimit, kSaveLimit};
    }
}

}  // namespace

void check_stats_list(const Json& list, const std::string& path) {
    for (int k = 0; k < kStatCount; ++k) {
        const Json& v = list[static_cast<size_t>(k)];
        const std::string what = path + ": entry " + std::to_string(k) + " (" + kStatNames[k] + ")";
        if (k == 0) {
            number_entry(v, what, kQuibbetsLimit);
        } else if (k == 11) {
            if (!v.is_string()) throw GameError(what + " is not a text");
        } else if (k == 13) {
            if (!v.is_boolean()) throw GameError(what + " is not true or false");
        } else {
            const WholeRange r = whole_range(k);
            whole_entry(v, what, r.lo, r.hi);
        }
    }
}

void remove_stale_save_temporaries() {
    const auto named = [](std::initializer_list<std::string_view> names) {
        return [names](std::string_view target) {
            for (std::string_view n : names)
                if (target == n) return true;
            return false;
        };
    };
    remove_stale_temporaries("data/users", named({"user.json", "purchased_apps.json"}));
    remove_stale_temporaries("data", named({"videos.json", "keywords.json"}));
    remove_stale_temporaries("data/stocks", named({"pingles.json", "poopsi.json", "abibos.json", "crapple.json"}));
    remove_stale_temporaries("images/posts", [](std::string_view target) {
        return target.size() == 10 && target.substr(6) == ".png" && is_post_id(std::string(target.substr(0, 6)));
    });
}

Settings::Settings(Main* main) : m(main) {
    // Saves cut short by a kill leave their temporaries behind; only ours go.
    remove_stale_save_temporaries();
    stats = read_json_file(kUserFile);
    if (!stats.is_array()) throw GameError(std::string(kUserFile) + ": not a JSON list of statistics");
    if (stats.size() < static_cast<size_t>(kStatCount)) {
        // A short list is the one tolerated fault: start from the defaults.
        stats = default_list();
    } else {
        check_stats_list(stats, kUserFile);
    }
    load_stats();

    const Json apps = read_json_file(kPurchasedFile);
    if (!apps.is_array()) throw GameError(std::string(kPurchasedFile) + ": not a JSON list of app names");
    for (const auto& name : apps) {
        if (!name.is_string()) throw GameError(std::string(kPurchasedFile) + ": an entry is not a text");
        purchased_apps.push_back(name.get<std::string>());
    }
}

void Settings::load_stats() {
    const Json& s = stats;
    quibbets = json_to_num(s[0], "quibbets");
    t_bear_fed = s[1].get<long long>();
    pps = s[2].get<long long>();
    likes = s[3].get<long long>();
    subscribers = s[4].get<long long>();
    views = s[5].get<long long>();
    quibbets_per_click = s[6].get<long long>();
    bear_feed_cost = s[7].get<long long>();
    level = s[8].get<long long>();
    level_up = s[9].get<long long>();
    sub_cost = s[10].get<long long>();
    stock = s[11].get<std::string>();
    stock_buy_price = s[12].get<long long>();
    daily_keywords = s[13].get<bool>();
    last_date = s[14].get<long long>();
    golden_quibbets = s[15].get<long long>();
    ppc_cost = s[16].get<long long>();
    like_give = s[17].get<long long>();
    like_cost = s[18].get<long long>();
}

Json Settings::default_list() const {
    return Json::array({0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, clock().day_of_month(), 0, 1, 5, 10});
}

Json Settings::reset_list() const {
    return Json::array({0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, "", 0, false, clock().day_of_month(),
                        golden_quibbets, 1, 5, 10});
}

Json Settings::current_list() const {
    return Json::array({num_to_json(quibbets), t_bear_fed, pps, likes, subscribers, views, quibbets_per_click,
                        bear_feed_cost, level, level_up, sub_cost, stock, stock_buy_price, daily_keywords,
                        clock().day_of_month(), golden_quibbets, ppc_cost, like_give, like_cost});
}

VideoMap* Settings::video_dict() const {
    if (!m || !m->game) return nullptr;
    return &m->game->apps->me_toob->video_dict;
}

bool Settings::save_stats() {
    stats = current_list();
    bool ok = save_file(m, kUserFile, to_json(stats));
    Json apps = Json::array();
    for (const auto& a : purchased_apps) apps.push_back(a);
    ok = save_file(m, kPurchasedFile, to_json(apps)) && ok;
    const VideoMap* videos = video_dict();
    if (save_file(m, kVideosFile, videos ? to_json(video_map_to_json(*videos)) : "{}")) {
        if (m && m->game) m->game->apps->me_toob->remove_expired_pictures();
    } else {
        ok = false;
    }
    return ok;
}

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

bool Settings::reset_stats(bool award) {
    if (m && m->screen) SDL_FillRect(m->screen, nullptr, SDL_MapRGB(m->screen->format, 0, 0, 0));
    purchased_apps.clear();
    // The list loaded is the reset list: even when the disk refuses it, the
    // new round starts from it rather than replaying the finished one.
    stats = reset_list();
    bool ok = save_file(m, kUserFile, to_json(award ? awarded_list() : stats));
    ok = save_file(m, kPurchasedFile, "[]") && ok;
    ok = save_file(m, kVideosFile, "{}") && ok;
    for (const char* name : {"abibos", "crapple", "pingles", "poopsi"})
        ok = save_file(m, std::string("data/stocks/") + name + ".json", "[[0], [0]]") && ok;
    load_stats();
    return ok;
}

void Settings::update_pps_value() {
    // Capped: the subscribers gathered from many videos may go past any save's bound.
    pps = mul_capped(subscribers, subscribers >= 50 ? 10 : 5);
    pps = add_capped(pps, mul_capped(level, 5));
}

void Settings::get_like_view(long long option) {
    if (option == 0) quibbets += like_give;
    else if (option == 2) quibbets += 100;
    else quibbets += 10;
}

void Settings::update_like_sub() {
    VideoMap* videos = video_dict();
    if (!videos) return;
    for (auto& [id, rec] : *videos) {
        subscribers = add_capped(subscribers, rec.new_subscribers);
        likes = add_capped(likes, rec.new_likes);
        rec.new_subscribers = 0;
        rec.new_likes = 0;
    }
}

}  // namespace qc
