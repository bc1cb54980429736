// The pointer's look: a hand over whatever takes a click on the screen shown,
// the arrow elsewhere; the frames stay the same wherever the pointer is.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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


// Compares over the size of the first surface, so both must be frames of the same window.
bool same_frame(SDL_Surface* a, SDL_Surface* b) { return test::same_pixels(a, b, {0, 0, a->w, a->h}); }

// A place in the window, the pointer expected there, and a name for the failure messages.
struct Spot {
    std::string what;
    SDL_Point at;
    Pointer expected;
};

// The tests move the real pointer, run a pass and ask which look was set. Since frames are
// compared too, nothing drawn may change between the spots of one check.
class PointerTest : public test::GameFixture {
protected:
    // No audience tick: it could change a counter between two frames compared.
    PointerTest() { game.last_audience_step = 1e18; }

    void open(App& app) {
        app.progress->apps_open_this_run.push_back(app.app_name);
        test::open_in_pane(game, app);
    }
    // Each spot in one pass; the frames drawn with the pointer anywhere are the same.
    void check(const std::vector<Spot>& spots) {
        // Holds the frame of the first spot, against which the later ones are compared. Callers
        // must set up the game and let it settle first, because any change to the picture between
        // two spots fails here as if the pointer had caused it.
        SurfacePtr first;
        for (const Spot& spot : spots) {
            SDL_WarpMouseInWindow(m.window, spot.at.x, spot.at.y);
            run_pass(m);
            EXPECT_EQ(shown_pointer(), spot.expected) << spot.what << " at " << spot.at.x << "," << spot.at.y;
            // A copy is needed because the next pass draws over m.surface.
            if (!first) first.reset(SDL_DuplicateSurface(m.surface));
            else EXPECT_TRUE(same_frame(first.get(), m.surface)) << spot.what;
        }
    }
};

TEST_F(PointerTest, MainScreen) {
    // Places that take a click alternate with places that do not, so a pointer left over from the
    // spot before shows up as a failure.
    std::vector<Spot> spots{{"quibbet", middle(game.left.quibbet_button->rect), Pointer::Hand},
                            {"paper", {700, 450}, Pointer::Arrow},
                            {"bear", middle(game.left.bear_button->rect), Pointer::Hand},
                            {"title", middle(game.menu.title->msg_image_rect), Pointer::Arrow},
                            {"help", middle(game.menu.help_btn->msg_image_rect), Pointer::Hand},
                            {"paper corner", {1190, 590}, Pointer::Arrow}};
    // Locked or not, an icon takes a click (it buys, or says what is missing).
    for (const auto& icon : game.menu.app_buttons) spots.push_back({"app icon", middle(icon->rect), Pointer::Hand});
    check(spots);
}

TEST_F(PointerTest, StockMarket) {
    StockApp& app = *game.apps->stocks;
    open(app);
    // Enough for the reset to be offered; with too few quibbets it is hidden, as the next test
    // shows.
    s.quibbets = 5000;
    run_pass(m);  // lays the labels out
    std::vector<Spot> spots{{"back arrow", middle(app.back_button->rect), Pointer::Hand},
                            {"paper", {1150, 560}, Pointer::Arrow},
                            {"reset", middle(app.reset_btn->msg_image_rect), Pointer::Hand},
                            {"title", middle(app.title->msg_image_rect), Pointer::Arrow},
                            {"quibbet beside the app", test::point_of(m, "quibbet"), Pointer::Hand}};
    // In each row the name and the price to buy take clicks, while the percentage beside them is
    // only text.
    for (size_t k = 0; k < app.stocks.size(); ++k) {
        spots.push_back({"stock name", middle(app.stock_btns[k]->rect), Pointer::Hand});
        spots.push_back({"buy", middle(app.buy_stock_btns[k]->msg_image_rect), Pointer::Hand});
        spots.push_back({"rise percent", middle(app.rise_percents[k]->msg_image_rect), Pointer::Arrow});
    }
    check(spots);
}

TEST_F(PointerTest, StockResetOnlyWhileShown) {
    StockApp& app = *game.apps->stocks;
    open(app);
    s.quibbets = 5000;
    run_pass(m);
    // The place is read while the label is shown and laid out, then tried again once the quibbets
    // are too few. The pass inside check is what hides the label.
    const SDL_Point reset = middle(app.reset_btn->msg_image_rect);
    s.quibbets = 10;
    check({{"hidden reset", reset, Pointer::Arrow}});
}

TEST_F(PointerTest, Booster) {
    LikeSubHackApp& app = *game.apps->booster;
    open(app);
    run_pass(m);
    // Kept from before the purchase, so that the same point can be tried once the offer is gone.
    const SDL_Point offer = middle(app.keyword_show->msg_image_rect);
    check({{"back arrow", middle(app.back_button->rect), Pointer::Hand},
           {"subscribers", middle(app.sub_button->rect), Pointer::Hand},
           {"paper", {1150, 580}, Pointer::Arrow},
           {"likes", middle(app.like_button->rect), Pointer::Hand},
           {"per click", middle(app.ppc_button->rect), Pointer::Hand},
           {"cost label", middle(app.ppc_counter->msg_image_rect), Pointer::Arrow},
           {"keyword offer", offer, Pointer::Hand}});
    // Once bought, the keywords are only text.
    s.daily_keywords = true;
    // This pass replaces the offer with the bought keywords; the one after the move then chooses
    // the pointer for the new screen.
    run_pass(m);
    SDL_WarpMouseInWindow(m.window, offer.x, offer.y);
    run_pass(m);
    EXPECT_EQ(shown_pointer(), Pointer::Arrow);
}

TEST_F(PointerTest, ChannelListsThenPostForm) {
    DoZizeApp& app = *game.apps->channel;
    open(app);
    run_pass(m);
    const SDL_Point post = middle(app.post_button->rect);
    check({{"back arrow", middle(app.back_button->rect), Pointer::Hand},
           {"post", post, Pointer::Hand},
           {"paper", {1150, 580}, Pointer::Arrow},
           {"text field, hidden", middle(app.video_text_input->rect), Pointer::Arrow}});
    // Set directly instead of clicking the post button, so only the look of the form is tested.
    // The field at the same place, an arrow a moment ago, must now give the hand.
    app.posting = true;
    run_pass(m);
    std::vector<Spot> spots{{"text field", middle(app.video_text_input->rect), Pointer::Hand},
                            {"submit", middle(app.submit_button->rect), Pointer::Hand},
                            {"paper", {1150, 580}, Pointer::Arrow},
                            {"form label", middle(app.brand_choice->msg_image_rect), Pointer::Arrow}};
    for (const auto& label : app.brands_textbox)
        spots.push_back({"brand " + label->msg, middle(label->msg_image_rect), Pointer::Hand});
    check(spots);
}

// Runs one step at each pause: the round-end screens pause once a frame.
struct StepClock {
    // The hook holds the address of this object, so a StepClock must stay where it was built and
    // not be copied or moved.
    explicit StepClock(test::FakeClock& c) : clock(c) {
        clock.each = [this](int) {
            // The index moves on before the step runs, so a step that itself paused would start
            // the next one and not repeat itself. Pauses after the last step do nothing.
            if (next < steps.size()) steps[next++]();
        };
    }
    test::PauseHook clock;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};

class RoundEndPointerTest : public PointerTest {
protected:
    // Wraps the clock of the base fixture's seams, which is already built when this member is
    // made.
    StepClock steps{seams.clock};
    // The clock in use may still be the one inside steps. It is put back here because the
    // destructor's body runs before the members are destroyed.
    ~RoundEndPointerTest() override { use_clock(&seams.clock); }
    void finish_round() {
        test::play_last_feeding(m);
        ASSERT_FALSE(s.game_running);
    }
    // Each spot shown for one frame of the screen, then `leave` clicked.
    std::vector<Pointer> run(const std::vector<Spot>& spots, SDL_Point leave) {
        // At pause k the step records the pointer for spot k and then moves to the next spot, so
        // the look has a full frame to follow. With four spots, the fourth step moves to `leave`
        // and clicks, which ends the screen. If the screen ends early, the list is shorter than
        // expected and the comparison fails.
        std::vector<Pointer> seen;
        SDL_WarpMouseInWindow(m.window, spots[0].at.x, spots[0].at.y);
        for (size_t k = 0; k < spots.size(); ++k)
            steps.steps.push_back([&, k] {
                // The references stay valid because run_round_end returns before this function
                // does; k is copied, as it changes with each turn of the loop.
                seen.push_back(shown_pointer());
                const SDL_Point p = k + 1 < spots.size() ? spots[k + 1].at : leave;
                SDL_WarpMouseInWindow(m.window, p.x, p.y);
                if (k + 1 == spots.size()) test::push_click(m.window, p.x, p.y);
            });
        // Switched only now, so pauses during the setup before it do not use up the steps.
        use_clock(&steps.clock);
        run_round_end(m);
        return seen;
    }
    static std::vector<Pointer> expected(const std::vector<Spot>& spots) {
        std::vector<Pointer> e;
        for (const Spot& spot : spots) e.push_back(spot.expected);
        return e;
    }
};

TEST_F(RoundEndPointerTest, TheSequence) {
    finish_round();
    // The skip label is both a spot and the way out. The corner comes between the two, which shows
    // the hand turning back to the arrow.
    const SDL_Point skip = middle(m.round_end->skip_btn->msg_image_rect);
    const std::vector<Spot> spots{{"arrow", middle(m.round_end->next_btn->rect), Pointer::Hand},
                                  {"text", {600, 300}, Pointer::Arrow},
                                  {"skip", skip, Pointer::Hand},
                                  {"corner", {20, 20}, Pointer::Arrow}};
    EXPECT_EQ(run(spots, skip), expected(spots));
    EXPECT_TRUE(s.game_running);
}

TEST_F(RoundEndPointerTest, TheVictoryScreen) {
    // With this many already held, the last feeding leads to the victory screen, where a click on
    // the golden quibbet starts the game again.
    s.golden_quibbets = 4;
    finish_round();
    const SDL_Point golden = test::point_of(m, "golden quibbet");
    const SDL_Rect& picture = m.victory->gold_quibbet->rect;
    // The whole rectangle of the picture takes the click, not just its middle: the last row, y + h
    // - 1, is still inside, while x - 1 is already out.
    const std::vector<Spot> spots{{"golden quibbet", golden, Pointer::Hand},
                                  {"beside it", {100, 300}, Pointer::Arrow},  // the empty left of the screen
                                  {"its corner", {picture.x + 1, picture.y + picture.h - 1}, Pointer::Hand},
                                  {"just outside", {picture.x - 1, golden.y}, Pointer::Arrow}};
    EXPECT_EQ(run(spots, golden), expected(spots));
    EXPECT_TRUE(s.game_running);
}

}  // namespace
}  // namespace qc
