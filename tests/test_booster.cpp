/*
 * Checks the booster app through real input events and frames: what its buttons charge, when a
 * purchase is refused, and when the pair of popular keywords is picked anew. Tests write
 * statistics straight into the progress, click, and read back the progress, the labels or
 * data/keywords.json. A click runs no frame, so labels are read after frame(), which steps before
 * it draws. Clock and random numbers come from the fixture's seams, so the numbers a test queues
 * decide what a pick yields.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "model/keywords.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/game.h"
#include "shell/main.h"
#include "game_fixture.h"
#include "test_support.h"

namespace qc {
namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

class BoosterTest : public test::GameFixture {
protected:
    // Refers into m, which the base class has built by now, so it holds for the whole test.
    LikeSubHackApp& hack = *m.game->apps->booster;

    // Leaves the booster open, so each test can click in its pane at once.
    BoosterTest() {
        hack.progress->apps_open_this_run.push_back(hack.app_name);
        m.game->shell->show(hack);
    }
    // One input event handled as the main loop would, without a frame.
    void click(SDL_Point p) {
        test::push_click(m.window, p.x, p.y);
        m.take_events();
    }
    // The booster's own frame: the main screen's audience tick would draw from the script too.
    void frame() {
        hack.step();
        hack.draw();
    }
};

TEST_F(BoosterTest, PricesRiseWithEveryPurchase) {
    struct Row {
        const char* name;
        // Pointers to members let one loop drive different buttons, each with its own price and
        // count field.
        std::unique_ptr<ImageBox> LikeSubHackApp::*button;
        long long Progress::*cost;
        long long Progress::*count;
        long long count_before;
        // A subscriber price is the last one plus a tenth with the fraction dropped: 605 gives
        // 665.5, charged as 665, and 665 gives 731.5, charged as 731. The price per click goes up
        // by 2 instead.
        std::vector<long long> prices;
    } rows[] = {
        {"subscriber from 1000", &LikeSubHackApp::sub_button, &Progress::sub_cost, &Progress::subscribers, 0,
         {1000, 1100, 1210, 1331, 1464}},
        {"subscriber from 500", &LikeSubHackApp::sub_button, &Progress::sub_cost, &Progress::subscribers, 0,
         {500, 550, 605, 665, 731}},
        {"quibbet per click", &LikeSubHackApp::ppc_button, &Progress::ppc_cost, &Progress::quibbets_per_click, 1,
         {1, 3, 5, 7}},
    };
    // The round's record is not cleared between rows, so the expected count runs on: 5, then 10,
    // then 14.
    long long purchases = 0;
    for (const auto& r : rows) {
        s.*(r.cost) = r.prices.front();
        s.*(r.count) = r.count_before;
        long long total = 0;
        for (long long p : r.prices) total += p;
        // For the first row this is 6105, which the five purchases bring down to 0, so the click
        // after the loop has to be refused.
        s.quibbets = total;  // exactly enough: every price test allows equality
        const SDL_Point at = middle(((hack).*(r.button))->rect);
        for (size_t k = 0; k < r.prices.size(); ++k) {
            const double before = s.quibbets.value();
            click(at);
            EXPECT_EQ(before - s.quibbets.value(), static_cast<double>(r.prices[k])) << r.name << " #" << k;
        }
        EXPECT_EQ(s.*(r.count), r.count_before + static_cast<long long>(r.prices.size())) << r.name;
        const long long bought = s.records.all_time.booster_purchases;
        click(at);  // nothing left
        EXPECT_EQ(s.records.all_time.booster_purchases, bought) << r.name << ": a refused purchase is none";
        EXPECT_EQ(s.*(r.count), r.count_before + static_cast<long long>(r.prices.size())) << r.name;
        EXPECT_EQ(s.quibbets.value(), 0.0) << r.name;
        purchases += static_cast<long long>(r.prices.size());
        EXPECT_EQ(s.records.round.booster_purchases, purchases) << r.name;
    }
}

TEST_F(BoosterTest, ASubscriberPriceStopsAtTheSaveBoundInsteadOfWrapping) {
    // A tenth more with every purchase: enough purchases pass any bound, and
    // the price stops at the one a save may hold.
    s.sub_cost = kSaveLimit - 100;
    // Enough for both purchases. The first is charged just below the bound and would raise the
    // price past it; the second is charged at the bound, where the price must stay.
    s.quibbets = Num(kRealSaveLimit);
    const SDL_Point sub = middle(hack.sub_button->rect);
    click(sub);
    EXPECT_EQ(s.sub_cost, kSaveLimit);
    click(sub);
    EXPECT_EQ(s.sub_cost, kSaveLimit);
    EXPECT_EQ(s.subscribers, 2);
}

TEST_F(BoosterTest, LikeIsTestedAtTheOldPriceAndPaidAtTheNew) {
    const SDL_Point like = middle(hack.like_button->rect);
    s.like_cost = 10;
    s.like_give = 5;
    s.quibbets = 9.9;
    click(like);
    EXPECT_EQ(s.likes, 0);
    EXPECT_EQ(s.quibbets.value(), 9.9);

    // Exactly 10 passes the test at the old price; then the price goes up to 15 and the reward to
    // 6 before either is booked. Booking the old figures would leave 10 - 10 + 5 = 5, so a balance
    // of 1 tells the two orders apart.
    s.quibbets = 10;
    click(like);
    EXPECT_EQ(s.likes, 1);
    EXPECT_EQ(s.like_cost, 15);
    EXPECT_EQ(s.like_give, 6);
    EXPECT_EQ(s.quibbets.value(), 1.0) << "10 - 15 + 6";
    frame();
    EXPECT_EQ(hack.like_btn_cost->shown_text(), "cost: 15");
    EXPECT_EQ(hack.like_btn_value->shown_text(), "quibbets per like: 6");
}

TEST_F(BoosterTest, LabelsFollowTheStatistics) {
    // Set directly, without a purchase: the labels must take their numbers from the progress
    // during the frame, not from a click.
    s.sub_cost = 1331;
    s.ppc_cost = 7;
    s.quibbets_per_click = 4;
    frame();
    EXPECT_EQ(hack.sub_btn_cost->shown_text(), "cost: 1331");
    EXPECT_EQ(hack.ppc_btn_cost->shown_text(), "cost: 7");
    EXPECT_EQ(hack.ppc_counter->shown_text(), "total ppc: 4");
    EXPECT_EQ(hack.like_btn_cost->msg_image_rect.x, 710);
    EXPECT_EQ(hack.keyword_show->msg_image_rect.y, 390);
}

TEST_F(BoosterTest, RevealCostsExactly1000) {
    s.quibbets = 1000;
    frame();
    EXPECT_EQ(hack.keyword_show->shown_text(), "Show todays's popular searches for 1000 quibbets");
    EXPECT_EQ(hack.keyword_show->text_color, kBlack);
    click(middle(hack.keyword_show->msg_image_rect));
    EXPECT_EQ(s.quibbets.value(), 0.0);
    EXPECT_TRUE(s.daily_keywords);
    frame();
    EXPECT_EQ(hack.keyword_box->shown_text(), "The most popular searches today are: poop, bear");

    // Enough for another reveal, so only the revealed state can keep this click from charging.
    s.quibbets = 5000;
    click(middle(hack.keyword_box->msg_image_rect));
    EXPECT_EQ(s.quibbets.value(), 5000.0) << "the revealed line is free and does nothing";
}

TEST_F(BoosterTest, AHugeKeywordIsShownCutWithinThePane) {
    // data/keywords.json may hold any text the player put there.
    hack.keywords.list = {std::string(200000, 'k'), "bear"};
    s.daily_keywords = true;
    frame();
    // The cut applies to each keyword by itself: the long one ends in three dots while the short
    // one after it stays whole.
    const std::string shown = hack.keyword_box->shown_text();
    EXPECT_EQ(shown, "The most popular searches today are: " + std::string(kShownKeywordChars, 'k') + "..., bear");
    EXPECT_LE(hack.keyword_box->msg_image_rect.x + hack.keyword_box->msg_image_rect.w, right_of(kAppPane));
    EXPECT_EQ(hack.keywords.list[0].size(), 200000u) << "the keyword itself is kept whole";
}

TEST_F(BoosterTest, ShortOfTheRevealShowsTheMissingAmountInRed) {
    // The shortfall is 1000 minus the balance, rounded to a whole number with halves going to the
    // even one: 0.5 shows 0, 1.5 shows 2 and 1012.5 shows 1012. At -1e30 the 1000 is lost in
    // double precision, and the text spells out the nearest double in full.
    struct Case {
        double quibbets;
        const char* text;
    } cases[] = {
        {999.5, "You need 0 more quibbets to show todays's popular searches"},
        {998.5, "You need 2 more quibbets to show todays's popular searches"},
        {0, "You need 1000 more quibbets to show todays's popular searches"},
        {-12.5, "You need 1012 more quibbets to show todays's popular searches"},
        {-1e30, "You need 1000000000000000019884624838656 more quibbets to show todays's popular searches"},
    };
    for (const auto& c : cases) {
        s.quibbets = c.quibbets;
        frame();
        EXPECT_EQ(hack.keyword_show->shown_text(), c.text);
        EXPECT_EQ(hack.keyword_show->text_color, kRed);
        // Refused even at 999.5, where the text says 0 are missing: the balance decides, not the
        // rounded figure.
        click(middle(hack.keyword_show->msg_image_rect));
        EXPECT_EQ(s.quibbets.value(), c.quibbets);
        EXPECT_FALSE(s.daily_keywords);
    }
}

TEST_F(BoosterTest, NewDayPicksAtTheEndOfTheFrame) {
    dir.write("data/keywords.json", "[\"poop\", \"bear\", \"lol\"]");
    Main again;  // a fresh start reads the three entries
    LikeSubHackApp& booster = *again.game->apps->booster;
    again.game->shell->show(booster);
    again.progress.daily_keywords = true;
    again.progress.last_date = 13;

    // No new day yet: all three entries stay in the list, and the line shows the first two.
    booster.step();
    booster.draw();
    EXPECT_EQ(booster.keywords.list.size(), 3u);
    EXPECT_EQ(booster.keyword_box->shown_text(), "The most popular searches today are: poop, bear");

    seams.clock.day = 14;
    // The numbers index the pool that picks draw from, not the list read from the file: 3 gives
    // bear, though the file's three entries end at index 2.
    seams.rng.wholes = {3, 3};  // both picks may land on the same keyword
    booster.step();
    booster.draw();
    EXPECT_EQ(booster.keyword_box->shown_text(), "The most popular searches today are: poop, bear")
        << "the frame that notices the day still shows the old state";
    EXPECT_EQ(again.progress.last_date, 14);
    EXPECT_FALSE(again.progress.daily_keywords);
    EXPECT_EQ(booster.keywords.list, (std::vector<std::string>{"bear", "bear"}));
    EXPECT_EQ(dir.read("data/keywords.json"), "[\"bear\", \"bear\"]");
    EXPECT_EQ(again.game->apps->channel->keywords_read_at_start, (std::vector<std::string>{"poop", "bear", "lol"}))
        << "the channel's own list stays as read at start";

    // The pick hid the keywords again, so the flag is set once more to bring the new pair into
    // view.
    again.progress.daily_keywords = true;
    booster.step();
    booster.draw();
    EXPECT_EQ(booster.keyword_box->shown_text(), "The most popular searches today are: bear, bear");
    EXPECT_EQ(dir.read("data/keywords.json"), "[\"bear\", \"bear\"]") << "same day: no second pick";
}

TEST_F(BoosterTest, ThreeHoursPickAtTheStartOfTheFrameAndRenew) {
    // With today's date stored, no new day can cause a pick and only the elapsed time is left to
    // do so.
    s.last_date = seams.clock.day;
    s.daily_keywords = true;
    // Three hours are 10800 seconds, so this stops a tenth of a second short and the next step
    // lands on the bound.
    seams.clock.t += 10799.9;
    frame();
    EXPECT_TRUE(s.daily_keywords) << "not yet three hours";

    seams.clock.t += 0.1;
    seams.rng.wholes = {0, 15};
    frame();
    EXPECT_FALSE(s.daily_keywords);
    EXPECT_EQ(dir.read("data/keywords.json"), "[\"poop\", \"vorb\"]");
    EXPECT_EQ(hack.keyword_show->shown_text(), "You need 1000 more quibbets to show todays's popular searches")
        << "this frame already shows the pick";

    // A reveal paid right afterwards stays until the next span has run out.
    s.daily_keywords = true;
    // A span not restarted by the pick would have run out long ago and would clear the flag here.
    seams.clock.t += 10799;
    frame();
    EXPECT_TRUE(s.daily_keywords);
    seams.clock.t += 1;
    seams.rng.wholes = {8, 9};
    frame();
    EXPECT_FALSE(s.daily_keywords);
    EXPECT_EQ(hack.keywords.list, (std::vector<std::string>{"quibbet", "toilet"}));
}

// A failed write does not undo the pick: the new pair stays in memory, the reveal is cleared as
// usual, and the red message names the file.
TEST_F(BoosterTest, PickThatCannotBeSavedIsKeptAndReported) {
    s.daily_keywords = true;
    std::filesystem::remove(dir.path() / "data/keywords.json");
    std::filesystem::create_directory(dir.path() / "data/keywords.json");  // cannot be replaced by a file
    seams.clock.day = 14;
    seams.rng.wholes = {1, 2};
    frame();
    EXPECT_EQ(hack.keywords.list, (std::vector<std::string>{"lol", "pee"}));
    EXPECT_FALSE(s.daily_keywords);
    // Must stop the test when there is no box, because the next line reads through it.
    ASSERT_TRUE(m.game->red_message.box);
    EXPECT_NE(m.game->red_message.box->shown_text().find("data/keywords.json"), std::string::npos);
}

TEST_F(BoosterTest, EscapeOrTheBackArrowClose) {
    // Another key comes first, to show that it takes Escape and not just any key press.
    test::push_key(SDLK_a, "a");
    m.take_events();
    EXPECT_TRUE(hack.is_open());
    test::push_key(SDLK_ESCAPE);
    m.take_events();
    EXPECT_FALSE(hack.is_open());

    m.game->shell->show(hack);
    click(middle(hack.back_button->rect));
    EXPECT_FALSE(hack.is_open());
}

}  // namespace
}  // namespace qc
