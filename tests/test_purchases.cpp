/*
 * Checks the three ways of spending quibbets: feeding the bear, buying from the booster and buying
 * an app. Each test walks a table of cases, runs one purchase on a copy of the case's starting
 * Statistics, then compares the returned outcome and the state left behind. The comparison goes
 * through one shared helper that also looks at fields the purchase should leave alone, so a
 * refusal that still took something would fail. Cases are independent: no state passes from one to
 * the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/purchases.h"
#include "model/rules.h"
#include "model/statistics.h"

namespace qc {
namespace {

// The fields a purchase may change, named for a failure's message.
const std::pair<const char*, long long Statistics::*> kCounts[] = {
    {"t_bear_fed", &Statistics::t_bear_fed},
    {"bear_feed_cost", &Statistics::bear_feed_cost},
    {"level", &Statistics::level},
    {"level_up", &Statistics::level_up},
    {"quibbets_per_click", &Statistics::quibbets_per_click},
    {"subscribers", &Statistics::subscribers},
    {"sub_cost", &Statistics::sub_cost},
    {"ppc_cost", &Statistics::ppc_cost},
    {"likes", &Statistics::likes},
    {"like_cost", &Statistics::like_cost},
    {"like_give", &Statistics::like_give},
};

// The checks are EXPECT, not ASSERT, so one run reports each differing field of a case. A field
// that a purchase comes to change must be listed here or in kCounts, or a wrong value in it passes
// unnoticed.
void expect_same(const Statistics& got, const Statistics& want, const std::string& name) {
    // These two are compared by name because kCounts can hold only pointers to long long members.
    EXPECT_EQ(got.quibbets, want.quibbets) << name << ": quibbets";
    EXPECT_EQ(got.daily_keywords, want.daily_keywords) << name << ": daily_keywords";
    for (const auto& [field, member] : kCounts) EXPECT_EQ(got.*member, want.*member) << name << ": " << field;
}

TEST(Purchases, FeedingTheBearPaysCountsAndLevels) {
    // Fields left out of an initializer take their defaults, in before and after alike, so a field
    // named in neither is expected to stay unchanged.
    struct Case {
        const char* name;
        Statistics before;
        Feeding outcome;
        Statistics after;
    };
    // The expected costs fit a rise of a fifteenth, rounded down: 25 becomes 26, 38 becomes 40,
    // 15000 becomes 16000. Paying and levelling are separate steps: the last case has no quibbets,
    // so its count and cost stay at 10 and 40, yet the level still rises. At kTopLevel a count at
    // or past level_up, such as 105 against 100, raises nothing.
    const Case cases[] = {
        {"exactly enough", {.quibbets = 25, .bear_feed_cost = 25},
         {.fed = true},
         {.quibbets = 0, .t_bear_fed = 1, .bear_feed_cost = 26}},
        {"one short: nothing taken", {.quibbets = 24, .bear_feed_cost = 25},
         {},
         {.quibbets = 24, .bear_feed_cost = 25}},
        {"the feeding before a level", {.quibbets = 100, .t_bear_fed = 8, .bear_feed_cost = 36},
         {.fed = true},
         {.quibbets = 64, .t_bear_fed = 9, .bear_feed_cost = 38}},
        {"the level's feeding: the new level adds to the quibbets per click",
         {.quibbets = 100, .t_bear_fed = 9, .quibbets_per_click = 3, .bear_feed_cost = 38},
         {.fed = true, .levelled_up = true},
         {.quibbets = 62, .t_bear_fed = 10, .quibbets_per_click = 4, .bear_feed_cost = 40, .level = 1, .level_up = 20}},
        {"no level past the top",
         {.quibbets = 20000, .t_bear_fed = 104, .bear_feed_cost = 15000, .level = kTopLevel, .level_up = 100},
         {.fed = true},
         {.quibbets = 5000, .t_bear_fed = 105, .bear_feed_cost = 16000, .level = kTopLevel, .level_up = 100}},
        {"the round's last feeding ends it",
         {.quibbets = 20000, .t_bear_fed = kFeedingsPerRound - 1, .bear_feed_cost = 18992, .level = kTopLevel,
          .level_up = 110},
         {.fed = true, .ends_round = true},
         {.quibbets = 1008, .t_bear_fed = kFeedingsPerRound, .bear_feed_cost = 20258, .level = kTopLevel,
          .level_up = 110}},
        {"a refused feeding still finds a count already at the level",
         {.quibbets = 0, .t_bear_fed = 10, .bear_feed_cost = 40},
         {.fed = false, .levelled_up = true},
         {.quibbets = 0, .t_bear_fed = 10, .quibbets_per_click = 2, .bear_feed_cost = 40, .level = 1, .level_up = 20}},
    };
    for (const Case& c : cases) {
        // The purchase changes its argument in place, so it gets a copy and the const table stays
        // as written.
        Statistics s = c.before;
        const Feeding got = feed_bear(s);
        EXPECT_EQ(got.fed, c.outcome.fed) << c.name;
        EXPECT_EQ(got.levelled_up, c.outcome.levelled_up) << c.name;
        EXPECT_EQ(got.ends_round, c.outcome.ends_round) << c.name;
        expect_same(s, c.after, c.name);
    }
}

TEST(Purchases, TheBoosterSellsWhatTheQuibbetsCover) {
    struct Case {
        const char* name;
        BoosterGood good;
        Statistics before;
        bool bought;
        Statistics after;
    };
    // Most goods come in pairs, at the exact price and one below, which pins the comparison as "at
    // least the price". For the like refused at 9, the raised price and reward would leave 9 - 15
    // + 6 = 0, not a debt; it is the old price of 10 that refuses it.
    const Case cases[] = {
        {"keywords, exactly enough", BoosterGood::Keywords, {.quibbets = kKeywordsPrice},
         true, {.quibbets = 0, .daily_keywords = true}},
        {"keywords, one short", BoosterGood::Keywords, {.quibbets = kKeywordsPrice - 1},
         false, {.quibbets = kKeywordsPrice - 1}},
        {"a subscriber raises its price by a tenth", BoosterGood::Subscriber, {.quibbets = 500, .sub_cost = 500},
         true, {.quibbets = 0, .subscribers = 1, .sub_cost = 550}},
        {"a subscriber, one short", BoosterGood::Subscriber, {.quibbets = 549, .sub_cost = 550},
         false, {.quibbets = 549, .sub_cost = 550}},
        {"a quibbet per click", BoosterGood::PerClick, {.quibbets = 3, .quibbets_per_click = 2, .ppc_cost = 3},
         true, {.quibbets = 0, .quibbets_per_click = 3, .ppc_cost = 3 + kPerClickCostRise}},
        {"a quibbet per click, one short", BoosterGood::PerClick, {.quibbets = 2, .ppc_cost = 3},
         false, {.quibbets = 2, .ppc_cost = 3}},
        // Checked at 10, paid at the raised 15, with the raised reward of 6 back.
        {"a like at exactly the old price", BoosterGood::Like, {.quibbets = 10, .like_give = 5, .like_cost = 10},
         true, {.quibbets = 1, .likes = 1, .like_give = 6, .like_cost = 15}},
        {"a like, one short", BoosterGood::Like, {.quibbets = 9, .like_give = 5, .like_cost = 10},
         false, {.quibbets = 9, .like_give = 5, .like_cost = 10}},
    };
    for (const Case& c : cases) {
        Statistics s = c.before;
        // The purchase must run before the comparison below, which reads the state it leaves in s.
        EXPECT_EQ(buy_from_booster(s, c.good), c.bought) << c.name;
        expect_same(s, c.after, c.name);
    }
}

// Price and level are arguments of buy_app, so the market's constants stand in for an app's terms
// here.
TEST(Purchases, AnAppIsSoldForItsPriceFromItsLevel) {
    struct Case {
        const char* name;
        Statistics before;
        AppPurchase outcome;
        Statistics after;
    };
    // The market's price and level; the bear's level is never changed by a purchase.
    const Case cases[] = {
        {"exactly enough, at the level", {.quibbets = kMarketPrice, .level = kMarketLevel},
         AppPurchase::Bought, {.quibbets = 0, .level = kMarketLevel}},
        {"one short", {.quibbets = kMarketPrice - 1, .level = kMarketLevel},
         AppPurchase::ShortOfQuibbets, {.quibbets = kMarketPrice - 1, .level = kMarketLevel}},
        {"enough, a level below", {.quibbets = kMarketPrice, .level = kMarketLevel - 1},
         AppPurchase::LevelTooLow, {.quibbets = kMarketPrice, .level = kMarketLevel - 1}},
        // Both wanting: the player is told of the quibbets first.
        {"short and a level below", {.quibbets = 1, .level = kMarketLevel - 1},
         AppPurchase::ShortOfQuibbets, {.quibbets = 1, .level = kMarketLevel - 1}},
    };
    for (const Case& c : cases) {
        Statistics s = c.before;
        EXPECT_EQ(buy_app(s, kMarketPrice, kMarketLevel), c.outcome) << c.name;
        // For both kinds of refusal, after equals before, so this shows that nothing was taken.
        expect_same(s, c.after, c.name);
    }
}

}  // namespace
}  // namespace qc
