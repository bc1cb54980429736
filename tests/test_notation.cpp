/*
 * Checks how numbers are written in the plain, grouped, short and scientific notations, first by
 * calling the text functions directly, then in a running game. The direct tests compare tables of
 * expected texts, covering rounding, carries, signs and values too large for exact doubles. The
 * tests in play change the preference, run a pass of the main loop and read back what the labels,
 * the settings file or the chart's pixels then hold. That order matters: a label keeps its old
 * text until the next pass.
 */
#include <gtest/gtest.h>

#include "form/json_form.h"
#include "form/notation.h"
#include "game_fixture.h"
#include "screens/apps.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "screens/focus.h"
#include "screens/left_pane.h"
#include "view/stock_chart.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "platform/paths.h"

namespace qc {
namespace {

// Each number in every notation. Real numbers are first the whole number the
// plain count shows (half to even: 12345.5 is 12346, 999999.5 is 1000000).
TEST(Notation, WritesEachNumberInEachNotation) {
    // One number and its text in each notation. The value is held as a double even for whole
    // numbers, which works because the whole ones in the table are exact as doubles; whole numbers
    // that are not need their own checks, as in WholeNumbersKeepEveryDigit.
    struct Case {
        double value;
        bool real;
        const char* plain;
        const char* grouped;
        const char* brief;
        const char* scientific;
    } cases[] = {
        {0, false, "0", "0", "0", "0"},
        {1, false, "1", "1", "1", "1"},
        {999, false, "999", "999", "999", "999"},
        {1000, false, "1000", "1,000", "1.00K", "1.00e3"},
        {12345.5, true, "12346", "12,346", "12.3K", "1.23e4"},
        {999999.5, true, "1000000", "1,000,000", "1.00M", "1.00e6"},
        {1e6, false, "1000000", "1,000,000", "1.00M", "1.00e6"},
        {1234567, false, "1234567", "1,234,567", "1.23M", "1.23e6"},
        {12345678, false, "12345678", "12,345,678", "12.3M", "1.23e7"},
        {4560000, false, "4560000", "4,560,000", "4.56M", "4.56e6"},
        {7890000000, false, "7890000000", "7,890,000,000", "7.89B", "7.89e9"},
        {999500, false, "999500", "999,500", "1.00M", "1.00e6"},       // the carry moves the suffix
        {999499, false, "999499", "999,499", "999K", "9.99e5"},
        {125500, false, "125500", "125,500", "126K", "1.26e5"},        // half: to the even digit
        {124500, false, "124500", "124,500", "124K", "1.24e5"},
        {124501, false, "124501", "124,501", "125K", "1.25e5"},        // past half: up
        {1e15, false, "1000000000000000", "1,000,000,000,000,000", "1.00Qa", "1.00e15"},
        {1e16, true, "10000000000000000", "10,000,000,000,000,000", "10.0Qa", "1.00e16"},
        {-300, false, "-300", "-300", "-300", "-300"},
        {-1234567, false, "-1234567", "-1,234,567", "-1.23M", "-1.23e6"},
        {-0.4, true, "0", "0", "0", "0"},
        {static_cast<double>(kRealSaveLimit), true, "9007199254740992", "9,007,199,254,740,992", "9.01Qa",
         "9.01e15"},
        {1e18, false, "1000000000000000000", "1,000,000,000,000,000,000", "1.00Qi", "1.00e18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // The order here must match kNotations, since index k picks both the notation and its
        // expected text. A notation added to kNotations needs a column here too, or k runs past
        // the end of want.
        const char* want[] = {c.plain, c.grouped, c.brief, c.scientific};
        for (size_t k = 0; k < std::size(kNotations); ++k) {
            const Notation n = kNotations[k];
            SCOPED_TRACE(std::string(notation_name(n)));
            // The flag picks the overload: the double goes in as it is and is rounded to a whole
            // number first, while the cast sends the value through the whole-number version.
            if (c.real)
                EXPECT_EQ(number_text(c.value, n), want[k]);
            else
                EXPECT_EQ(number_text(static_cast<long long>(c.value), n), want[k]);
        }
    }
}

// The largest whole number a save accepts (10^15), and one past a double's exact
// range: grouped keeps every digit.
TEST(Notation, WholeNumbersKeepEveryDigit) {
    EXPECT_EQ(number_text(kSaveLimit - 1, Notation::Grouped), "999,999,999,999,999");
    // Three digits of 999,999,999,999,999 would be 1000T, so the carry moves it up to the next
    // suffix.
    EXPECT_EQ(number_text(kSaveLimit - 1, Notation::Short), "1.00Qa");
    // This is 2^53 + 1. Passed through a double it would come out ending in 992, so the
    // whole-number path must not convert.
    EXPECT_EQ(number_text(9007199254740993LL, Notation::Plain), "9007199254740993");
    // The smallest long long has no positive counterpart in its type, so the digits can't be had
    // by simply negating the value.
    EXPECT_EQ(number_text(LLONG_MIN, Notation::Grouped), "-9,223,372,036,854,775,808");
    // Beyond the last suffix (only a real number gets there), the exponent.
    EXPECT_EQ(number_text(1e22, Notation::Short), "1.00e22");
}

TEST(Notation, NamesReadBackAndUnknownNamesAreRefused) {
    for (Notation n : kNotations) EXPECT_EQ(notation_named(notation_name(n)), n);
    // Names are matched exactly: a capital letter, a trailing space or an empty text gives no
    // notation rather than a nearest match.
    for (const char* bad : {"", "Plain", "grouped ", "engineering"}) EXPECT_FALSE(notation_named(bad)) << bad;
    EXPECT_EQ(short_suffixes_explained(),
              "K = thousand, M = million, B = billion, T = trillion, Qa = quadrillion, Qi = quintillion");
}

// The count keeps its "mil." form in the plain notation alone.
TEST(Notation, TheCountInEachNotation) {
    // The second row sits on the edge of the "mil." form: 999999.5 is shown as 1000000, yet keeps
    // its digits in plain, while 1234567 becomes 1.235mil.
    const struct {
        Num quibbets;
        const char* plain;
        const char* grouped;
        const char* brief;
        const char* scientific;
    } cases[] = {
        {Num(7), "7 quibbets", "7 quibbets", "7 quibbets", "7 quibbets"},
        {Num(999999.5), "1000000 quibbets", "1,000,000 quibbets", "1.00M quibbets", "1.00e6 quibbets"},
        {Num(1234567.0), "1.235mil. quibbets", "1,234,567 quibbets", "1.23M quibbets", "1.23e6 quibbets"},
        {Num(-300), "-300 quibbets", "-300 quibbets", "-300 quibbets", "-300 quibbets"},
    };
    for (const auto& c : cases) {
        // Called without a notation, the count must read the same as with Plain.
        EXPECT_EQ(quibbets_count_text(c.quibbets), c.plain);
        EXPECT_EQ(quibbets_count_text(c.quibbets, Notation::Plain), c.plain);
        EXPECT_EQ(quibbets_count_text(c.quibbets, Notation::Grouped), c.grouped);
        EXPECT_EQ(quibbets_count_text(c.quibbets, Notation::Short), c.brief);
        EXPECT_EQ(quibbets_count_text(c.quibbets, Notation::Scientific), c.scientific);
    }
}

// Plays in the fixture's game: s is its progress, m the main loop's state. Tests set these
// directly and let run_pass carry the change to the screen.
class NotationInPlay : public test::GameFixture {};

// The chosen notation reaches every number the player reads on the next frame.
TEST_F(NotationInPlay, EveryNumberShownFollowsTheChoiceAtOnce) {
    s.bear_feed_cost = 18992;
    s.subscribers = 300;  // 3000 pps: 300 quibbets a pass
    s.sub_cost = 25000;
    run_pass(m);
    // The pass below adds its 300 quibbets before the counter is read, so starting 300 short makes
    // it show exactly 1234567.
    s.quibbets = 1234567 - 300;
    run_pass(m);
    LeftPane& left = game.left;
    EXPECT_EQ(left.quibbet_counter->shown_text(), "1.235mil. quibbets") << "plain, as ever";
    EXPECT_EQ(left.pps_counter->shown_text(), "3000 pps");
    m.prefs.numbers = Notation::Grouped;
    // Set back again, because the pass before has already added its income and this one adds 300
    // more.
    s.quibbets = 1234567 - 300;
    run_pass(m);
    EXPECT_EQ(left.quibbet_counter->shown_text(), "1,234,567 quibbets");
    EXPECT_EQ(left.pps_counter->shown_text(), "3,000 pps");
    EXPECT_EQ(left.bear_feed_cost_count->shown_text(), "Bear needs 18,992 quibbets");
    m.prefs.numbers = Notation::Short;
    run_pass(m);
    EXPECT_EQ(left.pps_counter->shown_text(), "3.00K pps");
    EXPECT_EQ(left.bear_feed_cost_count->shown_text(), "Bear needs 19.0K quibbets");

    // The booster's prices and its offer, the market's values and its reset.
    test::open_in_pane(game, *game.apps->booster);
    // Opening the app is not enough: its labels take the notation during a pass. The sub_cost of
    // 25000 set above then reads 25.0K.
    run_pass(m);
    EXPECT_EQ(game.apps->booster->sub_btn_cost->shown_text(), "cost: 25.0K");
    EXPECT_EQ(game.apps->booster->keyword_show->shown_text(), "Show todays's popular searches for 1.00K quibbets");
    test::open_in_pane(game, *game.apps->stocks);
    game.apps->stocks->stocks[0]->value = 12345;
    run_pass(m);
    EXPECT_EQ(game.apps->stocks->stock_btns[0]->shown_text(), "Pingles: 12.3K");
    EXPECT_EQ(game.apps->stocks->reset_btn->shown_text(), "Reset (1.00K quibbets)");
}

// The settings' row: a click picks a notation, the next frame shows it, the
// file holds it at once, and the keys reach every choice.
TEST_F(NotationInPlay, TheSettingsRowPicksItAndTheFileKeepsIt) {
    s.quibbets = 1234567;
    run_pass(m);
    // The settings must be open before the loop looks up its places, as the "numbers ..." areas
    // belong to them.
    test::push_click(m.window, test::point_of(m, kSettingsArea));
    run_pass(m);
    for (Notation n : kNotations) {
        const std::string area = "numbers " + std::string(notation_name(n));
        SCOPED_TRACE(area);
        test::push_click(m.window, test::point_of(m, area));
        run_pass(m);
        EXPECT_EQ(m.prefs.numbers, n);
        EXPECT_EQ(game.left.quibbet_counter->shown_text(), quibbets_count_text(s.quibbets, n)) << "at once";
        // A second Preferences is built from the file, so this reads what was written to disk and
        // not the value held in memory.
        EXPECT_EQ(Preferences(kPreferencesFile).numbers, n) << "saved at once";
    }
    // Short is picked first so that the Grouped chosen by Enter further down is a real change.
    test::push_click(m.window, test::point_of(m, "numbers short"));
    run_pass(m);
    EXPECT_EQ(game.left.quibbet_counter->shown_text(), "1.23M quibbets");
    // Enter where the ring stands picks too.
    for (int k = 0; k < 40 && (!m.focus.focused(game) || m.focus.focused(game)->name != "numbers grouped"); ++k) {
        // Tab goes round the areas one at a time. The limit of 40 ends the walk if the choice is
        // out of reach, and the asserts below then fail instead of the test hanging.
        test::push_key(SDLK_TAB);
        run_pass(m);
    }
    ASSERT_TRUE(m.focus.focused(game));
    ASSERT_EQ(m.focus.focused(game)->name, "numbers grouped");
    test::push_key(SDLK_RETURN);
    run_pass(m);
    EXPECT_EQ(m.prefs.numbers, Notation::Grouped);
}

// The chart's axis and its paid line follow the notation: its values of a
// thousand and more change, and below that nothing does.
TEST_F(NotationInPlay, TheChartWritesItsValuesInTheNotation) {
    // Draws a new chart for each call with the same data, so two pictures with the same top can
    // differ only through the notation. The surface is duplicated because the chart is gone once
    // the lambda returns, while the picture is still to be compared.
    const auto drawn = [&](Notation n, long long top) {
        StockChart chart(m.window, "poopsi", "Value (quibbets)");
        chart.set_notation(n);
        chart.mark_paid(top / 2);
        chart.plot({0, 1, 2}, {0, top / 3, top});
        chart.redraw();
        return SurfacePtr(SDL_DuplicateSurface(chart.surface()));
    };
    // With a top of 1500000 the paid line is at 750000 and the middle point at 500000, all of
    // which are written differently once grouped.
    const SurfacePtr plain_large = drawn(Notation::Plain, 1500000), grouped_large = drawn(Notation::Grouped, 1500000);
    EXPECT_FALSE(test::same_pixels(plain_large.get(), grouped_large.get(), {0, 0, plain_large->w, plain_large->h}));
    // A top of 600 puts the paid line at 300 and the middle point at 200, so no value reaches the
    // thousand where the notations part.
    const SurfacePtr plain_small = drawn(Notation::Plain, 600), short_small = drawn(Notation::Short, 600);
    EXPECT_TRUE(test::same_pixels(plain_small.get(), short_small.get(), {0, 0, plain_small->w, plain_small->h}))
        << "below a thousand every notation writes the same";
}

}  // namespace
}  // namespace qc
