/*
 * Charges the player's statistics for a purchase and applies its effect at once. A refused
 * purchase gives nothing and raises no price, though a refused feeding still runs the level check.
 * Prices that rise do so after the test that let the purchase through, and the sums go through
 * add_saved.
 */
#include "model/purchases.h"

#include "model/rules.h"

namespace qc {

Feeding feed_bear(Statistics& s) {
    Feeding outcome;
    if (s.pay(s.bear_feed_cost)) {
        outcome.fed = true;
        s.t_bear_fed = add_saved(s.t_bear_fed, 1);
        s.bear_feed_cost = add_saved(s.bear_feed_cost, s.bear_feed_cost / kFeedCostStep);
        outcome.ends_round = s.t_bear_fed >= kFeedingsPerRound;
    }
    // An if, not a loop: a call raises the level by one at most, so a count past several
    // thresholds catches up over later calls.
    if (s.t_bear_fed >= s.level_up && s.level < kTopLevel) {
        outcome.levelled_up = true;
        s.level += 1;
        s.level_up = add_saved(s.level_up, kFeedingsPerLevel);
        // Uses the level just raised: a bear going from 1 to 2 adds 2 per click.
        s.quibbets_per_click = add_saved(s.quibbets_per_click, s.level);
    }
    return outcome;
}

AppPurchase buy_app(Statistics& s, long long price, long long level_needed) {
    if (!s.can_pay(price)) return AppPurchase::ShortOfQuibbets;
    if (s.level < level_needed) return AppPurchase::LevelTooLow;
    // Charged only after both refusals; can_pay has just passed for this same price, so the result
    // is not looked at.
    s.pay(price);
    return AppPurchase::Bought;
}

bool buy_from_booster(Statistics& s, BoosterGood good) {
    switch (good) {
    case BoosterGood::Keywords:
        if (!s.pay(kKeywordsPrice)) return false;
        s.daily_keywords = true;
        return true;
    case BoosterGood::Subscriber:
        if (!s.pay(s.sub_cost)) return false;
        s.subscribers = add_saved(s.subscribers, 1);
        // grows by a tenth: unbounded over many purchases
        s.sub_cost = add_saved(s.sub_cost, s.sub_cost / kSubscriberCostStep);
        return true;
    case BoosterGood::PerClick:
        if (!s.pay(s.ppc_cost)) return false;
        s.quibbets_per_click = add_saved(s.quibbets_per_click, 1);
        s.ppc_cost = add_saved(s.ppc_cost, kPerClickCostRise);
        return true;
    case BoosterGood::Like:
        if (!s.can_pay(s.like_cost)) return false;
        s.likes = add_saved(s.likes, 1);
        s.like_cost = add_saved(s.like_cost, kLikeCostRise);
        s.like_give = add_saved(s.like_give, 1);
        s.earn(-s.like_cost);
        s.earn(s.like_give);
        return true;
    }
    return false;
}

}  // namespace qc
