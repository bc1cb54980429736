// The game's feel: effects shown in the extra frames of a pass's wait. While
// they run they show; once they end, every frame is the one the game draws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "game_fixture.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// Every pause's length, and a copy of the window as it was shown during it.
struct FrameRecorder {
    explicit FrameRecorder(test::FakeClock& c) : clock(c) {
        clock.each = [this](int ms) {
            slices.push_back(ms);
            if (screen) frames.emplace_back(SDL_DuplicateSurface(screen));
        };
    }
    test::PauseHook clock;
    SDL_Surface* screen = nullptr;
    std::vector<int> slices;
    std::vector<SurfacePtr> frames;
};

class FeelTest : public test::GameFixture {
protected:
    FrameRecorder rec{seams.clock};
    const SDL_Rect left{0, 0, 400, 600}, right{400, 0, 800, 600};

    FeelTest() {
        run_pass(m);
        rec.screen = m.surface;
        use_clock(&rec.clock);
    }
    ~FeelTest() override { use_clock(&seams.clock); }

    SurfacePtr copy() { return SurfacePtr(SDL_DuplicateSurface(m.surface)); }
    // The frame the game draws for its state now, with no effect anywhere.
    SurfacePtr plain_frame() {
        SurfacePtr kept = copy();
        std::vector<LeftPane::Floater> floaters;
        const double sq = game.left.squash_start, bo = game.left.bounce_start, fl = game.left.flash_start;
        std::swap(floaters, game.left.floaters);
        game.stop_effects();
        game.step();
        game.draw();
        SurfacePtr plain = copy();
        std::swap(floaters, game.left.floaters);
        game.left.squash_start = sq, game.left.bounce_start = bo, game.left.flash_start = fl;
        SDL_BlitSurface(kept.get(), nullptr, m.surface, nullptr);
        return plain;
    }
    // Passes until no effect runs; how many it took.
    int settle() {
        int n = 0;
        while (game.effects_running(clock().now()) && n < 50) run_pass(m), ++n;
        return n;
    }
    int count_near(SDL_Surface* f, const SDL_Rect& r, std::array<int, 3> c, int tol) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const auto p = test::pixel(f, x, y);
                if (std::abs(p[0] - c[0]) <= tol && std::abs(p[1] - c[1]) <= tol && std::abs(p[2] - c[2]) <= tol) ++n;
            }
        return n;
    }
};

TEST_F(FeelTest, AClickOnTheQuibbetAnswersInTheWaitAndKeepsThePace) {
    s.quibbets_per_click = 7;
    s.pps = 30;
    const Num before = s.quibbets;
    const double t0 = clock().now();
    SurfacePtr clean = copy();
    test::push_click(m.window, test::point_of(m, "quibbet"));
    run_pass(m);
    // The same 100 ms wait and the same income, cut into frames.
    EXPECT_NEAR(clock().now() - t0, 0.1, 1e-6);
    EXPECT_EQ(rec.slices, (std::vector<int>{25, 25, 25, 25}));
    EXPECT_EQ(s.quibbets.value(), (before + Num(7)).value() + 3.0);
    ASSERT_EQ(rec.frames.size(), 4u);
    SDL_Surface* first = rec.frames[0].get();
    // "+7" in the float colour just above the pointer, and a squashed quibbet.
    EXPECT_GT(count_near(first, {150, 90, 100, 60}, {150, 70, 0}, 12), 20);
    EXPECT_FALSE(test::same_pixels(first, clean.get(), {0, 40, 400, 220}));
    // The right pane is the kept frame, untouched.
    EXPECT_TRUE(test::same_pixels(first, clean.get(), right));
    // The frame the pass leaves is exactly the frame the game draws.
    SurfacePtr after = copy();
    SurfacePtr plain = plain_frame();
    EXPECT_TRUE(test::same_pixels(after.get(), plain.get(), {0, 0, 1200, 600}));

    // The number rises and fades: gone within 0.6 s, then one plain 100 ms wait.
    EXPECT_LE(settle(), 6);
    rec.slices.clear();
    rec.frames.clear();
    run_pass(m);
    EXPECT_EQ(rec.slices, (std::vector<int>{100}));
    EXPECT_TRUE(test::same_pixels(rec.frames[0].get(), plain_frame().get(), {0, 0, 1200, 600}));
}

TEST_F(FeelTest, EffectsNeverReachAPaneThatKeepsItsPicture) {
    // No app open and the menu not drawn: the right pane keeps what it had.
    game.menu.no_app_open = false;
    SDL_Rect pane = right;
    SDL_FillRect(m.surface, &pane, SDL_MapRGB(m.surface->format, 255, 0, 255));
    SurfacePtr marked = copy();
    const SDL_Rect& quibbet = game.left.quibbet_button->rect;
    for (int k = 0; k < 5; ++k) {
        // At the quibbet's right edge, near its top: "+N" would rise past the pane's edge.
        const SDL_Point at{quibbet.x + quibbet.w - 5, quibbet.y + 20 + 5 * k};
        test::push_click(m.window, at);
        game.check_mouse(Event{EventKind::MouseDown, SDLK_UNKNOWN, "", 1, at});
        run_wait(m);
        game.step();
        game.draw();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    for (const auto& f : rec.frames) EXPECT_TRUE(test::same_pixels(f.get(), marked.get(), right));
    EXPECT_TRUE(test::same_pixels(m.surface, marked.get(), right));
}

TEST_F(FeelTest, FeedingBouncesTheBearAndALevelUpFlashesGold) {
    struct Case {
        const char* what;
        long long fed, level_up;
        bool levels;
    };
    for (const Case c : {Case{"a feeding", 3, 10, false}, Case{"a level-up", 9, 10, true}}) {
        SCOPED_TRACE(c.what);
        settle();
        s.quibbets = Num(1000);
        s.bear_feed_cost = 25;
        s.t_bear_fed = c.fed;
        s.level_up = c.level_up;
        game.step();
        game.draw();
        SurfacePtr clean = copy();
        rec.frames.clear();
        test::push_click(m.window, test::point_of(m, "bear"));
        run_pass(m);
        ASSERT_EQ(rec.frames.size(), 4u);
        SDL_Surface* first = rec.frames[0].get();
        const SDL_Rect bear{0, 330, 400, 230};
        // The bear's scene is lifted: its rows no longer match the plain frame.
        EXPECT_FALSE(test::same_pixels(first, clean.get(), bear));
        const int gold_before = count_near(clean.get(), bear, {255, 200, 40}, 40);
        const int gold_during = count_near(first, bear, {255, 200, 40}, 40);
        if (c.levels) EXPECT_GT(gold_during, gold_before + 2000) << "a golden flash";
        else EXPECT_LT(gold_during, gold_before + 500) << "no flash without a level-up";
        EXPECT_TRUE(test::same_pixels(first, clean.get(), right));
        EXPECT_TRUE(test::same_pixels(m.surface, plain_frame().get(), {0, 0, 1200, 600}));
        EXPECT_LE(settle(), 5);
        EXPECT_TRUE(test::same_pixels(m.surface, plain_frame().get(), {0, 0, 1200, 600}));
    }
}

TEST_F(FeelTest, AClickThatBuysNothingStillEndsOnTheDescribedFrame) {
    // A feeding refused shows the red message and no bounce; a click on the
    // quibbet in the same pass floats its number over the message.
    s.quibbets = Num(0);
    test::push_click(m.window, test::point_of(m, "bear"));
    run_pass(m);
    EXPECT_TRUE(game.red_message.showing);
    EXPECT_LT(game.left.bounce_start, 0);
    test::push_click(m.window, test::point_of(m, "quibbet"));
    run_pass(m);
    EXPECT_TRUE(test::same_pixels(m.surface, plain_frame().get(), {0, 0, 1200, 600}));
    settle();
    EXPECT_TRUE(test::same_pixels(m.surface, plain_frame().get(), {0, 0, 1200, 600}));
}

TEST_F(FeelTest, TheActiveTextFieldBlinksACaretAfterItsText) {
    s.quibbets = Num(100000);
    s.apps_bought_this_round.push_back("DoZize");
    game.apps->channel->progress->apps_open_this_run.push_back(game.apps->channel->app_name);
    for (const char* place : {"DoZize", "post", "* Poopsi"}) {
        test::push_click(m.window, test::point_of(m, place));
        run_pass(m);
    }
    DoZizeApp& app = *game.apps->channel;
    ASSERT_TRUE(app.posting);
    EXPECT_EQ(rec.slices.back(), 100) << "no caret before the field is clicked";
    test::push_click(m.window, test::point_of(m, "text"));
    for (char c : std::string("bear")) test::push_key(static_cast<SDL_Keycode>(c), {c});
    run_pass(m);
    ASSERT_TRUE(app.typing);
    const SDL_Rect& field = app.video_text_input->rect;
    const SDL_Rect& text = app.video_text_input->msg_image_rect;
    const int caret_x = text.x + text.w + 1, mid = field.y + field.h / 2;
    rec.frames.clear();
    for (int k = 0; k < 10; ++k) {
        run_pass(m);
        // The frame the game draws has no caret: the field's red is there.
        EXPECT_EQ(test::pixel(m.surface, caret_x, mid), (std::array<int, 3>{255, 0, 0}));
    }
    int on = 0, off = 0;
    for (const auto& f : rec.frames) {
        const auto p = test::pixel(f.get(), caret_x, mid);
        if (p == std::array<int, 3>{0, 0, 0}) ++on;
        else if (p == std::array<int, 3>{255, 0, 0}) ++off;
    }
    // One caret frame a pass, the one 100 ms pause kept: on half the time.
    EXPECT_EQ(rec.frames.size(), 10u);
    EXPECT_EQ(on + off, static_cast<int>(rec.frames.size()));
    EXPECT_GE(on, 4);
    EXPECT_GE(off, 4);
    EXPECT_EQ(rec.slices.back(), 100);
    // Clicking elsewhere leaves the field: the wait is one pause again.
    test::push_click(m.window, 900, 500);  // an empty spot of the posting form
    run_pass(m);
    rec.slices.clear();
    run_pass(m);
    EXPECT_FALSE(app.typing);
    EXPECT_EQ(rec.slices, (std::vector<int>{100}));
}

TEST_F(FeelTest, TheCaretStandsRightAfterTheLastDrawnCharacterAtEveryLength) {
    s.quibbets = Num(100000);
    s.apps_bought_this_round.push_back("DoZize");
    game.apps->channel->progress->apps_open_this_run.push_back(game.apps->channel->app_name);
    for (const char* place : {"DoZize", "post", "* Poopsi", "text"}) {
        test::push_click(m.window, test::point_of(m, place));
        run_pass(m);
    }
    DoZizeApp& app = *game.apps->channel;
    ASSERT_TRUE(app.posting && app.typing);
    const SDL_Rect& field = app.video_text_input->rect;
    const SDL_Rect band{400, field.y, 800, field.h};
    std::string long_line;
    while (long_line.size() < 200) long_line += "quibbet poop lol ";
    long_line += "bear";
    enum Length { Short, PastTheField, PastTheWindow };
    struct Case {
        const char* what;
        std::string text;
        Length length;
    };
    for (const Case& c : {Case{"a short text", "bear", Short},
                          Case{"a text wider than the field", "quibbet poop lol bear vorb coolio", PastTheField},
                          Case{"a text past the window's edge", long_line, PastTheWindow}}) {
        SCOPED_TRACE(c.what);
        app.typed_text = c.text;
        run_pass(m);
        const TextBox& input = *app.video_text_input;
        const SDL_Rect text = input.msg_image_rect;
        // The field shows the text's end, within it: the whole of a short one.
        EXPECT_TRUE(c.text.ends_with(input.shown_text()));
        EXPECT_EQ(input.shown_text() == c.text, c.length == Short);
        EXPECT_EQ(text.x < field.x, c.length != Short);
        EXPECT_LT(text.x + text.w, field.x + field.w);
        // The caret: what an effect frame adds to the frame the game drew, in the field's rows.
        int caret_left = -1, caret_right = -1;
        for (int k = 0; k < 10 && caret_left < 0; ++k) {
            rec.frames.clear();
            run_pass(m);
            for (const auto& f : rec.frames)
                for (int x = band.x; x < band.x + band.w; ++x)
                    for (int y = band.y; y < band.y + band.h; ++y)
                        if (test::pixel(f.get(), x, y) != test::pixel(m.surface, x, y)) {
                            if (caret_left < 0) caret_left = x;
                            caret_right = x;
                        }
        }
        ASSERT_GE(caret_left, 0) << "no caret shown";
        EXPECT_EQ(caret_right - caret_left, 1) << "one caret, two pixels wide";
        EXPECT_LT(caret_right, field.x + field.w) << "in the field, however long the text";
        // The text's last inked column on the window.
        SDL_Surface* picture = input.msg_image.get();
        ASSERT_EQ(picture->format->BytesPerPixel, 1) << "an opaque field: coverage by palette index";
        int last_ink = -1;
        for (int col = 0; col < picture->w; ++col)
            for (int row = 0; row < picture->h; ++row)
                if (static_cast<const Uint8*>(picture->pixels)[row * picture->pitch + col] != 0) last_ink = col;
        ASSERT_GE(last_ink, 0);
        const int gap = caret_left - (text.x + last_ink);
        EXPECT_GE(gap, 1);
        EXPECT_LE(gap, 3);
    }
}

}  // namespace
}  // namespace qc
