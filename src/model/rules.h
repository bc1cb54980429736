#pragma once
// The game's fixed rules: the numbers the model and the screens share, each
// named once. The saves' ranges and starting values are in the statistics'
// table (statistics.cpp); these are the rules play follows.

namespace qc {

// The bear: each feeding raises the next one's cost by a fifteenth of it;
// every tenth feeding is a level, up to the last level (its last picture);
// the feeding that reaches kFeedingsPerRound ends the round.
inline constexpr long long kFeedCostStep = 15;
inline constexpr long long kFeedingsPerLevel = 10;
inline constexpr long long kTopLevel = 10;
inline constexpr long long kFeedingsPerRound = 110;

// The round's end awards a golden quibbet and kGoldenQuibbetBonus quibbets
// for each golden quibbet held then; the fifth is the victory, which starts
// the count again with no bonus.
inline constexpr long long kGoldenQuibbetsToWin = 5;
inline constexpr long long kGoldenQuibbetBonus = 5000;
// The bonus of the round that brings the count to `golden`.
inline constexpr long long golden_bonus(long long golden) { return golden * kGoldenQuibbetBonus; }
// Whether the round that brings the count to `golden` is the victory.
inline constexpr bool wins_the_game(long long golden) { return golden >= kGoldenQuibbetsToWin; }

// Prices that never change: the booster's look at today's keywords, the
// market's reset, and a video's post.
inline constexpr long long kKeywordsPrice = 1000;
inline constexpr long long kStockResetPrice = 1000;
inline constexpr long long kPostPrice = 10;
// The channel keeps at most so many videos at once: the form refuses one more.
inline constexpr long long kMostVideos = 10;

// The apps on the menu: each is bought once, at its price, from its level on.
inline constexpr long long kChannelPrice = 20;
inline constexpr long long kChannelLevel = 0;
inline constexpr long long kBoosterPrice = 1500;
inline constexpr long long kBoosterLevel = 2;
inline constexpr long long kMarketPrice = 10000;
inline constexpr long long kMarketLevel = 5;

// The booster's prices rise with each purchase: a subscriber's by a tenth of
// it, a quibbet per click's and a like's by a fixed step.
inline constexpr long long kSubscriberCostStep = 10;
inline constexpr long long kPerClickCostRise = 2;
inline constexpr long long kLikeCostRise = 5;

// Each pass a view arrives at one of the channel's videos with a chance of
// one in kViewChanceOneIn.
inline constexpr long long kViewChanceOneIn = 11;

// What the channel's audience pays: every view pays the statistics' like_give,
// a like kLikePayout and a new subscriber kSubscriberPayout.
inline constexpr long long kLikePayout = 10;
inline constexpr long long kSubscriberPayout = 100;

}  // namespace qc
