#pragma once
// What the player's quibbets buy on the spot: a feeding of the bear, an app
// of the menu, and the booster's goods. Each returns its outcome; the screens show it (a message,
// a sound, the bear's picture).
#include "model/statistics.h"

namespace qc {

struct Feeding {
    bool fed = false;          // paid for; false: not enough quibbets, nothing taken
    bool levelled_up = false;  // checked after every try, fed or not
    bool ends_round = false;   // this feeding reached kFeedingsPerRound
};
// Pays the bear's cost, counts the feeding and raises the next one's cost;
// then, whether or not it was paid, a count that reached the next level
// (below the top) levels the bear up and adds the new level to the
// quibbets per click.
Feeding feed_bear(Statistics& s);

enum class AppPurchase { Bought, ShortOfQuibbets, LevelTooLow };
// Pays an app's `price` when the quibbets cover it and the bear has reached
// `level_needed`; the quibbets are checked first, and a refusal takes nothing.
AppPurchase buy_app(Statistics& s, long long price, long long level_needed);

enum class BoosterGood { Keywords, Subscriber, PerClick, Like };
// Buys one of the booster's goods when the quibbets allow it; false (and
// nothing changed) otherwise. A like is checked at its old price and paid at
// the raised one, with its raised reward back.
bool buy_from_booster(Statistics& s, BoosterGood good);

}  // namespace qc
