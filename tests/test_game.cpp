/*
 * Tests the game by driving a whole Main: a test sets the progress directly, pushes SDL events,
 * runs a pass and reads back counters, messages and open apps. Pushed events take effect in the
 * next pass, while handlers such as bear_clicked act at once when called. The fixture's Main lasts
 * for one test, so tables whose cases need a clean start build a GameDir and a Main of their own.
 * The help tests put a fake xdg-open on PATH, which belongs to the whole process, and follow it
 * through files it writes. The text and URL functions are tested without a game.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "platform/browser.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "game_fixture.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

using test::push_click;

class GameTest : public test::GameFixture {
protected:
    // One pass as the main loop runs it.
    void pass() { run_pass(m); }
    // Empty when no message was ever made. The box outlives its message, so this gives the last
    // text even after it has gone from the screen; red_message.showing tells whether it is still
    // up.
    std::string error_text() const { return game.red_message.box ? game.red_message.box->shown_text() : ""; }
};

TEST(QuibbetsCount, WholeOrMillionForm) {
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4) and -0.4 gives 0 without a sign.
    // Passing a million does not settle the form: 1234500 stays whole while 1234567 becomes
    // 1.235mil. The last case ends in .775 although LLONG_MAX over a million is about .7758 there:
    // doubles of that size lie 1/512 apart, and the nearest one is about .7754.
    const std::pair<Num, const char*> cases[] = {
        {Num(2.5), "2 quibbets"},
        {Num(3.5), "4 quibbets"},
        {Num(999999.5), "1000000 quibbets"},
        {Num(-12.5), "-12 quibbets"},
        {Num(1000000), "1000000 quibbets"},
        {Num(1500000.0), "1500000 quibbets"},
        {Num(1234500.0), "1234500 quibbets"},
        {Num(1234567.0), "1.235mil. quibbets"},
        {Num(1000001), "1.0mil. quibbets"},
        {Num(12345600.0), "12.346mil. quibbets"},
        {Num(5000), "5000 quibbets"},
        {Num(0.5), "0 quibbets"},
        {Num(1.5), "2 quibbets"},
        {Num(-0.4), "0 quibbets"},
        // s is "1e+16", 5 characters: the whole count, every digit of it
        {Num(1e22), "10000000000000000000000 quibbets"},
        {Num(1e300),
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043"
         "704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234"
         "970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160 quibbets"},
        {Num(1.5e300), "1.5e+294mil. quibbets"},
        {Num(-1e308),
         "-100000000000000001097906362944045541740492309677311846336810682903157585404911491537163328978494688"
         "899061249669721172515611590283743140088328307009198146046031271664502933027185697489699588559043338"
         "384466165001178426897626212945177628091195786707458122783970171784415105291802893207873272974885715"
         "430223118336 quibbets"},
        {Num(9007199254740993LL), "9007199254.741mil. quibbets"},
        {Num(LLONG_MAX), "9223372036854.775mil. quibbets"},
    };
    for (const auto& [q, want] : cases) EXPECT_EQ(quibbets_count_text(q), want) << q.value();
}

// The columns a label covers once drawn: pixels in its rows that differ from
// the same surface without it.
std::pair<int, int> ink_columns(SDL_Surface* with, SDL_Surface* without, const SDL_Rect& box) {
    // Start values that the first differing pixel replaces. If nothing differs they come back as
    // they are, with first greater than last, which the caller checks for.
    int first = INT_MAX, last = INT_MIN;
    // Rows are limited to the label's box and the surface, but columns run over the full width, so
    // ink that reaches past the box sideways is still found.
    for (int y = std::max(0, box.y); y < std::min(with->h, box.y + box.h); ++y)
        for (int x = 0; x < with->w; ++x)
            if (test::pixel(with, x, y) != test::pixel(without, x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The costs are grown here by integer division: 25 + 25 / 15 is 26, and 30 + 30 / 15 is 32. The
// first ten match those FeedingCostsAndLevels reads from the game, so a change to the game's cost
// rule has to be made here as well.
TEST_F(GameTest, EveryLeftPaneLabelFitsItsPaneAtEveryValueOfPlay) {
    // Costs the bear asks for over a whole round, the level-10 cost last.
    std::vector<long long> costs{25};
    while (costs.size() < 110) costs.push_back(costs.back() + costs.back() / 15);
    struct Label {
        TextBox* box;
        std::vector<std::string> texts;
    };
    std::vector<std::string> fed, level, cost;
    // Both ends are included: a round runs from 0 to 110 feedings and from level 0 to level 10.
    for (int n = 0; n <= 110; ++n) fed.push_back("Bear has been fed " + std::to_string(n) + " times");
    for (int n = 0; n <= 10; ++n) level.push_back("Level " + std::to_string(n) + " Bear");
    for (long long c : costs) cost.push_back("Bear needs " + std::to_string(c) + " quibbets");
    const Label labels[] = {{game.left.bear_fed_counter.get(), fed},
                            {game.left.bear_lvl_counter.get(), level},
                            {game.left.bear_feed_cost_count.get(), cost}};
    // Both surfaces have the frame's size and pixel format, so a label is drawn as on the real
    // frame and can be compared pixel by pixel.
    SurfacePtr empty(SDL_CreateRGBSurfaceWithFormat(0, m.surface->w, m.surface->h, 32, m.surface->format->format));
    SurfacePtr drawn(SDL_CreateRGBSurfaceWithFormat(0, m.surface->w, m.surface->h, 32, m.surface->format->format));
    for (const Label& label : labels) {
        for (const std::string& text : label.texts) {
            // A colour the game never draws, so a label's background counts as well as its ink.
            SDL_FillRect(empty.get(), nullptr, SDL_MapRGB(empty->format, 255, 0, 255));
            // Both are filled again for each text, or the ink of the text before would count
            // towards this one.
            SDL_FillRect(drawn.get(), nullptr, SDL_MapRGB(drawn->format, 255, 0, 255));
            label.box->prep_msg(text);
            // The box draws to the surface it points at. It is pointed at the scratch surface for
            // one draw and then set back, since `drawn` is freed at the end of the test and the
            // box lives on.
            SDL_Surface* screen = label.box->surface;
            label.box->surface = drawn.get();
            label.box->draw_box();
            label.box->surface = screen;
            const auto [first, last] = ink_columns(drawn.get(), empty.get(), label.box->msg_image_rect);
            // Needed before the two checks below, which a label that drew nothing would pass:
            // INT_MAX is at least 0 and INT_MIN is less than kAppPane.x.
            ASSERT_LE(first, last) << "nothing drawn for " << text;
            EXPECT_GE(first, 0) << text;
            // kAppPane.x is already the app pane's first column, so the last inked column has to
            // be below it, not equal to it.
            EXPECT_LT(last, kAppPane.x) << text << " reaches past the left pane";
        }
    }
}

// The expected texts are the starting values other tests build on: no quibbets, level 0 and a
// first feeding that costs 25.
TEST_F(GameTest, FreshStartShowsZeroCountersAndLockedMenu) {
    pass();
    EXPECT_EQ(game.left.quibbet_counter->shown_text(), "0 quibbets");
    EXPECT_EQ(game.left.pps_counter->shown_text(), "0 pps");
    EXPECT_EQ(game.left.bear_fed_counter->shown_text(), "Bear has been fed 0 times");
    EXPECT_EQ(game.left.bear_lvl_counter->shown_text(), "Level 0 Bear");
    EXPECT_EQ(game.left.bear_feed_cost_count->shown_text(), "Bear needs 25 quibbets");
    EXPECT_EQ(game.left.pps_line_figure->shown_text(), "0 from stocks");
    EXPECT_EQ(game.menu.level_locks[0]->shown_text(), "lvl 0");
    EXPECT_EQ(game.menu.level_locks[1]->shown_text(), "lvl 2");
    EXPECT_EQ(game.menu.level_locks[2]->shown_text(), "lvl 5");
    // The left pane's colour shows between the pictures' transparent parts.
    EXPECT_EQ(test::pixel(m.surface, 399, 3), (std::array<int, 3>{255, 248, 247}));
}

// The pictures drawn where the clicks are to land: the areas that take them
// must match what the player sees, to the pixel.
SDL_Rect quibbet_picture(Game& game) { return game.left.quibbet_button->rect; }
SDL_Rect bear_picture(Game& game) { return game.left.bear_button->rect; }
SDL_Rect channel_icon(Game& game) { return game.menu.app_buttons[0]->rect; }

// A point on the edge of a picture: `across` and `down` pick its left,
// middle or right column ('<', '|', '>') and its top, middle or bottom row
// ('^', '-', 'v'); `step` moves it off by that much.
struct EdgePoint {
    // A function and not a rectangle, because each case has a new Main and the picture's place has
    // to be read from that one.
    SDL_Rect (*picture)(Game&);
    char across, down;
    SDL_Point step;
};

SDL_Point edge_of(Game& game, const EdgePoint& e) {
    const SDL_Rect r = e.picture(game);
    // The last column inside is x + w - 1: for a picture at x 10 with width 5, '>' gives 14, and a
    // step of 1 gives 15, the first column outside. A character that is neither side picks the
    // middle.
    const int x = e.across == '<' ? r.x : e.across == '>' ? r.x + r.w - 1 : r.x + r.w / 2;
    const int y = e.down == '^' ? r.y : e.down == 'v' ? r.y + r.h - 1 : r.y + r.h / 2;
    return {x + e.step.x, y + e.step.y};
}

// quibbets_gain is measured against the 100 a case starts with. The buttons are SDL's numbers: 1
// left, 2 middle, 3 right.
struct ClickCase {
    const char* name;
    EdgePoint at;
    int button;
    double quibbets_gain;
    long long fed;
    bool channel_bought;
};

// The corner cases hit the last pixel that counts, and the cases with a step of one pixel land
// just outside it, so together they pin the clickable area to the picture's edge.
TEST_F(GameTest, ClicksHitTheirAreasUpToTheEdges) {
    const ClickCase cases[] = {
        {"quibbet top-left", {quibbet_picture, '<', '^', {0, 0}}, 1, 1, 0, false},
        {"quibbet bottom-right", {quibbet_picture, '>', 'v', {0, 0}}, 1, 1, 0, false},
        {"bear top-left", {bear_picture, '<', '^', {0, 0}}, 1, -25, 1, false},
        {"bear bottom-right", {bear_picture, '>', 'v', {0, 0}}, 1, -25, 1, false},
        {"right of the quibbet", {quibbet_picture, '>', '-', {1, 0}}, 1, 0, 0, false},
        {"right button on the quibbet", {quibbet_picture, '|', '-', {0, 0}}, 3, 0, 0, false},
        {"middle button on the bear", {bear_picture, '|', '-', {0, 0}}, 2, 0, 0, false},
        {"channel icon top-left", {channel_icon, '<', '^', {0, 0}}, 1, -20, 0, true},
        {"channel icon bottom-right", {channel_icon, '>', 'v', {0, 0}}, 1, -20, 0, true},
        {"left of the channel icon", {channel_icon, '<', '-', {-1, 0}}, 1, 0, 0, false},
        {"below the channel icon", {channel_icon, '|', 'v', {0, 1}}, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder and Main, so nothing bought or fed in one case reaches the
        // next.
        test::GameDir fresh;
        Main main;
        // Enough for the bear at 25 and for the channel at 20, so a click that changes nothing has
        // missed its area and was not refused for want of quibbets.
        main.progress.quibbets = 100;
        push_click(main.window, edge_of(*main.game, c.at), c.button);
        run_pass(main);
        const double gain = main.progress.quibbets.value() - 100;
        EXPECT_EQ(gain, c.quibbets_gain) << c.name;
        EXPECT_EQ(main.progress.t_bear_fed, c.fed) << c.name;
        EXPECT_EQ(main.game->apps->channel->bought(), c.channel_bought) << c.name;
    }
}

TEST_F(GameTest, TheWheelDoesNothing) {
    s.quibbets = 100;
    // The event below sets only its type and y, so the pointer is put on a known place first.
    SDL_WarpMouseInWindow(m.window, 100, 100);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    pass();
    EXPECT_EQ(s.quibbets, Num(100.0));
}

TEST_F(GameTest, AClickActsWhereItWasMadeWhereverThePointerMovedSince) {
    // Two clicks queued before one pass, the pointer left on the bear: each
    // acts at its own place, as the player made it.
    s.quibbets = 0;
    // Both places are looked up before anything is queued, while the layout is the one the clicks
    // are aimed at.
    const SDL_Point quibbet = test::point_of(m, "quibbet"), bear = test::point_of(m, "bear");
    push_click(m.window, quibbet);
    push_click(m.window, quibbet);
    SDL_WarpMouseInWindow(m.window, bear.x, bear.y);
    pass();
    // This is the check that tells the two behaviours apart. Had the clicks gone to the pointer's
    // place, the bear would have refused them at 0 quibbets, and the fed count would be 0 either
    // way.
    EXPECT_EQ(s.quibbets, Num(2.0 * static_cast<double>(s.quibbets_per_click)));
    EXPECT_EQ(s.t_bear_fed, 0);
}

// Feeds the bear through a whole round by calling the handler directly, without passes, and
// compares the state before and after each feeding.
TEST_F(GameTest, FeedingCostsAndLevels) {
    // More than the 304347 the whole round costs, so no feeding is refused.
    s.quibbets = 1'000'000;
    std::vector<long long> costs;
    for (int n = 1; n <= 110; ++n) {
        // Read before the feeding, which raises it: costs[0] is the price of feeding 1 and
        // costs[109] that of feeding 110.
        costs.push_back(s.bear_feed_cost);
        const long long ppc_before = s.quibbets_per_click;
        const long long level_before = s.level;
        game.left.bear_clicked();
        // Each tenth feeding up to the hundredth raises the level. Feeding 110 is also a multiple
        // of ten but ends the round with the level still at 10, so it belongs to the other branch.
        if (n % 10 == 0 && n <= 100) {
            EXPECT_EQ(s.level, level_before + 1) << "feeding " << n;
            // s.level is the new level here: feeding 10 adds 1 to the quibbets per click, feeding
            // 20 adds 2.
            EXPECT_EQ(s.quibbets_per_click, ppc_before + s.level) << "feeding " << n;
            // The feeding count at which the next level comes: at level 1 it is 20.
            EXPECT_EQ(s.level_up, 10 * (s.level + 1)) << "feeding " << n;
            EXPECT_EQ(game.left.bear_button->image_str, "images/bear" + std::to_string(s.level) + ".png");
        } else {
            EXPECT_EQ(s.level, level_before) << "feeding " << n;
        }
    }
    // The step grows with the price: 25 to 29 rise by 1, and from 30 on by 2, as 30 / 15 is 2.
    EXPECT_EQ(std::vector<long long>(costs.begin(), costs.begin() + 10),
              (std::vector<long long>{25, 26, 27, 28, 29, 30, 32, 34, 36, 38}));
    EXPECT_EQ(costs[99], 9963);
    EXPECT_EQ(costs[109], 18992);
    long long total = 0;
    for (long long c : costs) total += c;
    EXPECT_EQ(total, 304347);
    EXPECT_EQ(s.level, 10);
    // The 1 a click gives at the start plus 1 + 2 + ... + 10, which is 55.
    EXPECT_EQ(s.quibbets_per_click, 56);
    EXPECT_FALSE(s.game_running);
}

TEST_F(GameTest, TheLastFeedingEndsTheRoundAfterItsFrame) {
    // The state just before feeding 110: 109 fed, and the price that FeedingCostsAndLevels finds
    // for the last one, with enough to pay it.
    s.t_bear_fed = 109;
    s.bear_feed_cost = 18992;
    s.quibbets = 20000;
    game.apps->stocks->progress->apps_open_this_run.push_back(game.apps->stocks->app_name);
    // An app is left open on purpose, so the test can see that the end of the round closes it.
    game.shell->show(*game.apps->stocks);
    push_click(m.window, test::point_of(m, "bear"));
    pass();
    EXPECT_FALSE(s.game_running);
    EXPECT_FALSE(game.apps->stocks->is_open());
    EXPECT_EQ(game.left.bear_fed_counter->shown_text(), "Bear has been fed 110 times") << "the pass drew its frame";
}

// A refused purchase names one missing thing only, and the quibbets come before the level when
// both fall short.
TEST_F(GameTest, BuyingTellsWhatIsMissingQuibbetsFirst) {
    struct BuyCase {
        const char* name;
        double quibbets;
        long long level;
        const char* icon;
        const char* message;
    };
    // DoZize costs 20: with 19.5 the missing 0.5 rounds to 0, yet the purchase is refused. The
    // market costs 10000 and needs level 5, and at 100 quibbets and level 0 it is the 9900 that is
    // told. In the last case 2^53 + 20 is even, so a double holds it exactly and the digits come
    // out whole.
    const BuyCase cases[] = {
        {"half to even", 19.5, 0, "DoZize", "You need 0 quibbets to buy DoZize."},
        {"quibbets before level", 100, 0, "Stock Market", "You need 9900 quibbets to buy Stock Market."},
        {"level", 1500, 1, "Sub and Like Hack", "You need to be at level 2 to buy Sub and Like Hack."},
        {"the lowest a save holds", -0x1p53, 0, "DoZize", "You need 9007199254741012 quibbets to buy DoZize."},
    };
    for (const auto& c : cases) {
        test::GameDir fresh;
        Main main;
        main.progress.quibbets = c.quibbets;
        main.progress.level = c.level;
        push_click(main.window, test::point_of(main, c.icon));
        run_pass(main);
        // Stops the test here when no message came, since the next line reads through the box.
        ASSERT_TRUE(main.game->red_message.box) << c.name;
        EXPECT_EQ(main.game->red_message.box->shown_text(), c.message) << c.name;
        EXPECT_EQ(main.progress.quibbets.value(), c.quibbets) << c.name << ": nothing taken";
    }
    // Exactly the price and exactly the level are enough. The purchase then takes all 1500, enters
    // the app in the round's list and opens it in the same pass.
    s.quibbets = 1500;
    s.level = 2;
    push_click(m.window, test::point_of(m, "Sub and Like Hack"));
    pass();
    EXPECT_EQ(s.quibbets.value(), 0.0);
    EXPECT_EQ(s.apps_bought_this_round, std::vector<std::string>{"Sub and Like Hack"});
    EXPECT_TRUE(game.apps->booster->is_open());
    EXPECT_FALSE(game.menu.no_app_open);
}

TEST_F(GameTest, FeedingWithTooFewQuibbetsRoundsHalfToEven) {
    // The bear asks for 25: with 24.6 the missing 0.4 shows as 0, and the feeding is still
    // refused. At -1e30 the 25 is far below a double's precision, so the text is the exact value
    // of the double nearest 1e30.
    const std::pair<double, const char*> cases[] = {
        {24.6, "You need 0 more quibbets to do that."},
        {-1e30, "You need 1000000000000000019884624838656 more quibbets to do that."},
    };
    for (const auto& [q, message] : cases) {
        // The cases share one game. That works because a refused feeding leaves the price at 25
        // for the next case.
        s.quibbets = q;
        push_click(m.window, test::point_of(m, "bear"));
        pass();
        EXPECT_EQ(s.t_bear_fed, 0) << q;
        EXPECT_EQ(error_text(), message) << q;
    }
}

TEST_F(GameTest, ABoughtAppOpensFreeAndF11GoesToIt) {
    game.apps->channel->progress->apps_open_this_run.push_back(game.apps->channel->app_name);
    push_click(m.window, test::point_of(m, "DoZize"));
    pass();
    EXPECT_TRUE(game.apps->channel->is_open());
    // The game starts with 0 quibbets, so the app could not have been bought by this click; it
    // opened because it was already in the list.
    EXPECT_EQ(s.quibbets.value(), 0.0);
    test::push_key(SDLK_F11);
    EXPECT_NO_THROW(pass()) << "F11 with an app open does not end the game";
    // The quibbet still answers while an app is open.
    push_click(m.window, test::point_of(m, "quibbet"));
    pass();
    EXPECT_EQ(s.quibbets.value(), 1.0);
    // The back arrow closes the app; the menu returns with the next event.
    push_click(m.window, test::point_of(m, "back"));
    pass();
    EXPECT_FALSE(game.apps->channel->is_open());
    EXPECT_FALSE(game.menu.no_app_open);
    // Any event will do to bring the menu back; a mouse motion clicks nothing.
    test::push_mouse_motion();
    pass();
    EXPECT_TRUE(game.menu.no_app_open);
}

// Frames in which the error message was drawn, counted over `frames` frames.
int drawn_frames(Game& game, Main& m, int frames) {
    int drawn = 0;
    for (int k = 0; k < frames; ++k) {
        // Read before the pass, so that only a step of exactly one counts as a drawn frame. A pass
        // that leaves the counter alone or sets it back adds nothing.
        const int before = game.red_message.frames;
        run_pass(m);
        if (game.red_message.frames == before + 1) ++drawn;
    }
    return drawn;
}

// The second message does not start a new count: three frames go to "first", so "second" gets the
// remaining six of nine. The 20 passes run well past the end to show that the drawing stops.
TEST_F(GameTest, AnErrorShowsForNineFramesSharingItsCount) {
    game.display_error("first");
    EXPECT_EQ(drawn_frames(game, m, 20), 9);
    EXPECT_FALSE(game.red_message.showing);

    game.display_error("first");
    EXPECT_EQ(drawn_frames(game, m, 3), 3);
    game.display_error("second");
    EXPECT_EQ(drawn_frames(game, m, 20), 6);
    EXPECT_EQ(error_text(), "second");
}

TEST_F(GameTest, HelpOpensThePageOnlyFromTheMenu) {
    // The opener is asynchronous; a fake one records what it was given.
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    {
        // The fake writes its argument count and its first argument, so the test sees that the
        // page came as one argument and not split at a space.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir.path() / "opened").string() << "\"\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Kept to be put back later, as PATH is shared by every test in this process.
    const std::string old_path = std::getenv("PATH");
    const SDL_Rect help = game.menu.help_btn->msg_image_rect;
    // With an app open the link is not there: a click on its place opens
    // nothing. Without any opener on PATH a try would say so at once, in
    // the pass itself, so nothing here waits for an opener that may be late.
    const auto no_opener = dir.path() / "no-opener";
    std::filesystem::create_directory(no_opener);
    setenv("PATH", no_opener.c_str(), 1);
    game.apps->booster->progress->apps_open_this_run.push_back(game.apps->booster->app_name);
    game.shell->show(*game.apps->booster);
    push_click(m.window, help.x + 2, help.y + 2);
    pass();
    EXPECT_FALSE(game.red_message.showing) << "the page was to open from inside an app";
    // The fake's folder goes in front of the old PATH, so it is found before a real xdg-open.
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    test::close_pane(game);
    push_click(m.window, help.x + 2, help.y + 2);
    pass();
    // The opener is another process, so its file is polled for, up to 200 times 10 ms, and the
    // loop ends as soon as it is there.
    for (int k = 0; k < 200 && !dir.exists("opened"); ++k) SDL_Delay(10);
    // Put back before the assertion, which leaves the test when it fails and would otherwise hand
    // the changed PATH to later tests.
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(dir.exists("opened"));
    // The shell creates the file before printf fills it, so its existence alone does not mean the
    // text is there yet.
    SDL_Delay(20);
    EXPECT_EQ(dir.read("opened"), "1\n" + help_page_url(dir.path().string()) + "\n");
}

// The note depends on how the opener ends and how late: a failure soon after the click is told,
// while one 60 seconds later is not. The fake opener runs in step with the test through files: it
// writes "started", waits for "go", writes "ending" and then ends as the case says.
TEST_F(GameTest, HelpSaysWhereThePageIsWhenNoBrowserOpensIt) {
    const std::string told = "Cannot open a web browser: the help page is " + (dir.path() / "images/help.html").string();
    struct Case {
        const char* name;
        const char* opener;  // how the fake xdg-open ends; nullptr: none on PATH
        double late_s;       // how long after the click it ends
        bool told;
    } cases[] = {
        {"no opener on PATH", nullptr, 0, true},
        {"the opener finds no browser", "echo 'xdg-open: no method available' >&2\nexit 3", 0, true},
        {"the page opened", "exit 0", 0, false},
        {"a browser ending badly much later", "exit 4", 60, false},
    };
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    const std::string old_path = std::getenv("PATH");
    // The fake's folder is the whole PATH here, so a case that writes no script really has no
    // opener.
    setenv("PATH", bin.string().c_str(), 1);
    // Waits up to 500 times 10 ms and returns whether the file came, so a script that never ran
    // fails the test and does not hang it.
    const auto wait_for = [&](const char* file) {
        for (int k = 0; k < 500 && !dir.exists(file); ++k) SDL_Delay(10);
        return dir.exists(file);
    };
    for (const auto& c : cases) {
        // Files left by the case before would break the steps: an old "go" would let the new
        // opener end at once, and an old "started" would be taken for the new one.
        for (const char* f : {"bin/xdg-open", "started", "go", "ending"}) std::filesystem::remove(dir.path() / f);
        if (c.opener) {
            // It ends only when told to, so the test decides how late that is.
            const std::string d = dir.path().string();
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\n: > '" << d << "/started'\nwhile [ ! -e '" << d << "/go' ]; do sleep 0.01; done\n"
                   << ": > '" << d << "/ending'\n" << c.opener << "\n";
            // Closed before it is run, so the whole text is on disk; Linux also refuses to execute
            // a file that is still open for writing.
            script.close();
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        // The cases share one game, so the message and the note are cleared by hand, or a case
        // could pass on what the one before it left.
        game.red_message.box.reset();
        game.red_message.showing = false;
        game.red_message.frames = 0;
        game.menu.help_note.clear();
        const SDL_Rect help = game.menu.help_btn->msg_image_rect;
        push_click(m.window, help.x + 2, help.y + 2);
        pass();
        if (c.opener) {
            ASSERT_TRUE(wait_for("started")) << c.name;
            EXPECT_EQ(error_text(), "") << c.name << ": nothing to tell while the opener runs";
            // The fake clock is moved while the opener still waits for "go", so the game sees it
            // end late_s seconds after the click without the test waiting that long.
            seams.clock.t += c.late_s;
            dir.write("go", "");
            ASSERT_TRUE(wait_for("ending")) << c.name;
            // "ending" is written just before the script exits, so the process needs a moment more
            // to be gone. The passes then give the game the chance to notice.
            SDL_Delay(100);
            for (int k = 0; k < 3; ++k) pass();
        }
        EXPECT_EQ(game.menu.help_note_text(), c.told ? told : "") << c.name;
        EXPECT_EQ(error_text(), "") << c.name << ": not across the left pane's counters";
        // In the menu, on the paper, clear of the help link and the icons.
        for (const auto& line : game.menu.help_note) {
            const SDL_Rect& r = line->msg_image_rect;
            EXPECT_TRUE(r.x >= kAppPane.x && right_of(r) <= right_of(kAppPane)) << c.name << ": " << line->msg;
            EXPECT_FALSE(SDL_HasIntersection(&r, &game.menu.help_btn->msg_image_rect)) << c.name;
            for (const auto& icon : game.menu.app_buttons) EXPECT_FALSE(SDL_HasIntersection(&r, &icon->rect)) << c.name;
        }
    }
    setenv("PATH", old_path.c_str(), 1);
}

TEST(HelpPage, FolderNamesBecomeOneHarmlessUrl) {
    // Space, quote, dollar sign and brackets become % and their hex code, as a space gives %20,
    // while the slashes stay, so nothing is left that a shell would act on or that would split the
    // address.
    EXPECT_EQ(help_page_url("/home/a b/it's $(touch x)"),
              "file:///home/a%20b/it%27s%20%24%28touch%20x%29/images/help.html");
    // Hyphen, underscore, dot and tilde are allowed in a URL as they are, so this name has to come
    // through unchanged.
    EXPECT_EQ(help_page_url("/tmp/plain-dir_1.0~x"), "file:///tmp/plain-dir_1.0~x/images/help.html");
}

}  // namespace
}  // namespace qc
