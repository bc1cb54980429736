#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <utility>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "screens/apps/dozize_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "game_fixture.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

using test::push_click;

// Bytes the program holds on the heap (the sanitizer's count in sanitized
// builds, whose freed-memory quarantine makes the resident size useless).
long long allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

class RoundEndTest : public test::GameFixture {
protected:
    // Plays the last feeding of a round through a real click.
    void finish_round() {
        test::play_last_feeding(m);
        ASSERT_FALSE(s.game_running);
    }
};

TEST_F(RoundEndTest, PlayComesBackOnABlackRightPaneUntilTheNextEvent) {
    // The round ends with an app open: the menu is not drawn until the next event.
    StockApp& market = *game.apps->stocks;
    s.apps_open_this_run.push_back(market.app_name);
    test::open_in_pane(game, market);
    run_pass(m);
    finish_round();
    push_click(m.window, test::point_of(m, "skip"));
    run_round_end(m);
    run_pass(m);
    settle_frame(m.surface);
    const SDL_Point in_pane{middle(kAppPane).x, middle(kAppPane).y};
    EXPECT_EQ(test::pixel(m.surface, in_pane.x, in_pane.y), kBlack) << "the sequence's black, not its last text";
    EXPECT_EQ(test::pixel(m.surface, 600, kFrameHeight / 2 + 10), kBlack);
    test::push_key(SDLK_LSHIFT);
    run_pass(m);
    settle_frame(m.surface);
    EXPECT_NE(test::pixel(m.surface, in_pane.x, in_pane.y), kBlack) << "the menu, once an event came";
}

TEST_F(RoundEndTest, TheArrowStepsThroughTheTextsThenAwards) {
    finish_round();
    // Ten clicks in one batch advance ten texts.
    SDL_WarpMouseInWindow(m.window, test::point_of(m, "next").x, test::point_of(m, "next").y);
    for (int k = 0; k < 10; ++k) push_click(m.window, test::point_of(m, "next"));
    run_round_end(m);
    EXPECT_EQ(m.round_end->line_texts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 1)");
    EXPECT_EQ(m.round_end->line_texts[8], "For all your efforts, we'll award you 5000 quibbets.");
    EXPECT_TRUE(s.game_running);
    EXPECT_EQ(m.round_end->page, 0);
    EXPECT_EQ(s.golden_quibbets, 1);
    EXPECT_EQ(s.quibbets, Num(5000));
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[5000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 1, 1, 5, 10]");
    run_pass(m);
    EXPECT_EQ(m.game->left.bear_fed_counter->shown_text(), "Bear has been fed 0 times");
    EXPECT_EQ(m.game->left.bear_lvl_counter->shown_text(), "Level 0 Bear");
}

TEST_F(RoundEndTest, SkipAwardsTheCountHeldAtTheStart) {
    s.golden_quibbets = 2;
    finish_round();
    const SDL_Point p = test::point_of(m, "skip");
    push_click(m.window, 100, 100);     // outside "next" and "skip": nothing
    push_click(m.window, p.x, p.y, 3);  // other button: nothing
    push_click(m.window, p.x, p.y);
    run_round_end(m);
    EXPECT_EQ(m.round_end->line_texts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 3)");
    EXPECT_EQ(m.round_end->line_texts[8], "For all your efforts, we'll award you 15000 quibbets.");
    EXPECT_EQ(s.golden_quibbets, 3);
    EXPECT_EQ(s.quibbets, Num(15000));
}

TEST_F(RoundEndTest, TheFifthGoldenQuibbetShowsTheVictoryScreen) {
    s.golden_quibbets = 4;
    finish_round();
    // The count is saved as 0 on entry: the first frame already finds it there.
    push_click(m.window, 10, 10);    // outside the golden picture: nothing
    push_click(m.window, test::point_of(m, "golden quibbet"));  // on it: play resumes
    run_round_end(m);
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 0, 1, 5, 10]");
    EXPECT_TRUE(s.game_running);
    EXPECT_EQ(s.golden_quibbets, 0);
    EXPECT_EQ(s.quibbets, Num(0));
    EXPECT_EQ(m.victory->golden_txt->shown_text(), "YOU WON!! (click quibbet to restart)");
    // The next round starts the golden count again.
    finish_round();
    push_click(m.window, test::point_of(m, "skip"));
    run_round_end(m);
    EXPECT_EQ(m.round_end->line_texts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 1)");
}

TEST_F(RoundEndTest, ClosingTheVictoryScreenEndsWithoutSaving) {
    s.golden_quibbets = 4;
    finish_round();
    // The player closes the window after the victory screen's first frame;
    // by then the entry's save is on disk. Nothing may be written after it.
    test::PauseHook clock(seams.clock);
    FileStamp user, videos;
    clock.then = [&] {
        user = file_stamp("data/users/user.json");
        videos = file_stamp("data/videos.json");
        s.quibbets = 123;
        test::push_quit();
    };
    use_clock(&clock);
    // Through the main loop, as the program runs it: the 110th feeding's
    // pass is over, so the loop goes straight to the round end.
    const int status = run_game(m);
    use_clock(&seams.clock);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.window, nullptr);
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 0, 1, 5, 10]");
    EXPECT_EQ(file_stamp("data/users/user.json"), user) << "written again after the entry's save";
    EXPECT_EQ(file_stamp("data/videos.json"), videos) << "written again after the entry's save";
}

TEST_F(RoundEndTest, ClosingDuringTheSequenceStillPaysTheRound) {
    s.golden_quibbets = 1;
    finish_round();
    test::push_quit();
    run_round_end(m);
    EXPECT_EQ(m.exit_status, std::optional<int>(0)) << "the game did not end";
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[10000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 2, 1, 5, 10]");
}

TEST_F(RoundEndTest, BoughtAppsAndVideosCarryOverWithinTheRun) {
    m.game->apps->channel->progress->apps_open_this_run.push_back(m.game->apps->channel->app_name);
    s.apps_bought_this_round = {"DoZize"};
    finish_round();
    push_click(m.window, test::point_of(m, "skip"));
    run_round_end(m);
    EXPECT_TRUE(m.game->apps->channel->bought());
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]");
}

TEST_F(RoundEndTest, FiftyRoundsKeepMemoryFlat) {
    long long after_warmup = 0;
    for (int round = 1; round <= 50; ++round) {
        const bool victory = s.golden_quibbets == 4;
        finish_round();
        // A victory screen shown in an earlier round takes no click until it
        // begins again: its picture's middle, where its area will be.
        const SDL_Rect& gold = m.victory->gold_quibbet->rect;
        push_click(m.window, victory ? SDL_Point{gold.x + gold.w / 2, gold.y + gold.h / 2} : test::point_of(m, "skip"));
        run_round_end(m);
        ASSERT_TRUE(s.game_running);
        ASSERT_EQ(s.golden_quibbets, round % 5) << "round " << round;
        if (round == 10) after_warmup = allocated_bytes();
    }
    EXPECT_LT(allocated_bytes() - after_warmup, 256 * 1024) << "memory grows with rounds";
}

// A clock keeping a copy of the window at each pause (one a round-end frame)
// and running a step after it.
struct FilmClock final : Clock {
    FilmClock(test::FakeClock& c, SDL_Surface* s) : base(c), screen(s) {}
    double now() override { return base.now(); }
    int day_of_month() override { return base.day_of_month(); }
    void sleep_ms(int ms) override {
        ++shown;
        drawn_at = base.now();
        if (keep) frames.emplace_back(SDL_DuplicateSurface(screen));
        base.sleep_ms(ms);
        if (step) step(shown);
    }
    test::FakeClock& base;
    SDL_Surface* screen;
    bool keep = true;  // false: the step looks at the screen itself
    size_t shown = 0;
    double drawn_at = 0;  // when the last frame shown was drawn
    std::vector<SurfacePtr> frames;
    std::function<void(size_t)> step;  // given how many frames were shown
};

bool golden(const std::array<int, 3>& p) { return p[0] > 180 && p[1] > 120 && p[2] < 140 && p[0] > p[2] + 60; }

int count_in(SDL_Surface* f, const SDL_Rect& r, bool (*pick)(const std::array<int, 3>&)) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += pick(test::pixel(f, x, y));
    return n;
}

// Pixels that differ between two frames inside `r`.
int differing(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += test::pixel(a, x, y) != test::pixel(b, x, y);
    return n;
}

TEST_F(RoundEndTest, TheGoldenQuibbetShowsBesideTheTextsThatAwardIt) {
    finish_round();
    FilmClock film(seams.clock, m.surface);
    // One click on the arrow a frame: frame k shows text k.
    film.step = [&](size_t) { push_click(m.window, test::point_of(m, "next")); };
    SDL_WarpMouseInWindow(m.window, test::point_of(m, "next").x, test::point_of(m, "next").y);
    use_clock(&film);
    run_round_end(m);
    use_clock(&seams.clock);
    ASSERT_EQ(film.frames.size(), 10u);
    const SDL_Rect pic = m.round_end->award_pic->rect;
    EXPECT_EQ(pic.w, 100);
    for (size_t k = 0; k < 10; ++k) {
        const int gold = count_in(film.frames[k].get(), pic, golden);
        if (k == 5 || k == 8) {
            EXPECT_GT(gold, 1500) << "text " << k;
            // Beside the text, never over it or the arrow.
            EXPECT_FALSE(SDL_HasIntersection(&pic, &m.round_end->txt_boxes[k]->msg_image_rect)) << "text " << k;
            EXPECT_FALSE(SDL_HasIntersection(&pic, &m.round_end->next_btn->rect));
        } else {
            EXPECT_EQ(gold, 0) << "text " << k;
        }
    }
}

// Pixels of `r` lighter in `a` than in `b`: sparkles light what they cover.
int lighter(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const auto p = test::pixel(a, x, y), q = test::pixel(b, x, y);
            n += p[0] + p[1] + p[2] > q[0] + q[1] + q[2] + 30;
        }
    return n;
}

TEST_F(RoundEndTest, TheVictoryScreenSparklesOnceThenIsStill) {
    s.golden_quibbets = 4;
    finish_round();
    FilmClock film(seams.clock, m.surface);
    film.keep = false;
    const SDL_Rect whole{0, 0, 1200, 600};
    SurfacePtr still;
    int sparkling = 0, brightest = 0, still_before_burst = 0;
    double opened = 0;
    // The burst runs from 1.0 s to 1.9 s after the screen opened (its frames 20 ms apart, the still ones 100 ms).
    film.step = [&](size_t n) {
        const size_t k = n - 1;
        if (k == 0) {
            still.reset(SDL_DuplicateSurface(m.surface));
            opened = film.drawn_at;
        } else {
            const int changed = differing(m.surface, still.get(), whole);
            const double t = film.drawn_at - opened;
            still_before_burst += t < 0.999;
            if (t < 0.999 || t > 1.901) {
                EXPECT_EQ(changed, 0) << "frame " << k;
            } else {
                sparkling += changed > 20;
                EXPECT_EQ(differing(m.surface, still.get(), m.victory->golden_txt->msg_image_rect), 0)
                    << "a sparkle over the text, frame " << k;
                EXPECT_EQ(changed, differing(m.surface, still.get(), m.victory->gold_quibbet->rect))
                    << "a sparkle off the picture, frame " << k;
                brightest = std::max(brightest, lighter(m.surface, still.get(), whole));
            }
        }
        if (n == 120) push_click(m.window, test::point_of(m, "golden quibbet"));
    };
    SDL_WarpMouseInWindow(m.window, 600, 300);
    use_clock(&film);
    run_round_end(m);
    use_clock(&seams.clock);
    ASSERT_EQ(film.shown, 120u);
    // A still picture is drawn again only as often as a click needs an answer (every 100 ms).
    EXPECT_LE(still_before_burst, 10);
    EXPECT_GE(sparkling, 40);
    EXPECT_GT(brightest, 60);
    // The still frame is the screen drawn with no effect at all: the picture and the text on black.
    SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 1200, 600, 32, m.surface->format->format));
    SDL_FillRect(plain.get(), nullptr, 0);
    SDL_Rect at = m.victory->gold_quibbet->rect;
    SDL_BlitSurface(m.victory->gold_quibbet->picture(), nullptr, plain.get(), &at);
    at = m.victory->golden_txt->msg_image_rect;
    SDL_BlitSurface(m.victory->golden_txt->msg_image.get(), nullptr, plain.get(), &at);
    EXPECT_EQ(differing(still.get(), plain.get(), whole), 0);
}

TEST_F(RoundEndTest, TheVictoryTextSitsOnACalmBandOfThePicture) {
    s.golden_quibbets = 4;
    finish_round();
    FilmClock film(seams.clock, m.surface);
    film.step = [&](size_t) { push_click(m.window, test::point_of(m, "golden quibbet")); };
    use_clock(&film);
    run_round_end(m);
    use_clock(&seams.clock);
    // The picture alone on black: nothing of it under the text's box or a few rows around it.
    SurfacePtr alone(SDL_CreateRGBSurfaceWithFormat(0, 1200, 600, 32, m.surface->format->format));
    SDL_FillRect(alone.get(), nullptr, 0);
    SDL_Rect at = m.victory->gold_quibbet->rect;
    SDL_BlitSurface(m.victory->gold_quibbet->picture(), nullptr, alone.get(), &at);
    const SDL_Rect text = m.victory->golden_txt->msg_image_rect;
    ASSERT_TRUE(SDL_HasIntersection(&text, &m.victory->gold_quibbet->rect));  // the text is over the picture's box
    const SDL_Rect band{text.x, text.y - 6, text.w, text.h + 12};
    EXPECT_EQ(count_in(alone.get(), band, [](const std::array<int, 3>& p) { return p != std::array<int, 3>{0, 0, 0}; }),
              0);
    // The picture is there below the band.
    EXPECT_GT(count_in(alone.get(), m.victory->gold_quibbet->rect, golden), 20000);
}

}  // namespace
}  // namespace qc
