#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <utility>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "screens/apps/dozize_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/main.h"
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

class RoundEndTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    Main m;
    Settings& s = m.stgs;

    // Plays the last feeding of a round through a real click.
    void finish_round() {
        s.t_bear_fed = 109;
        s.bear_feed_cost = 18992;
        s.quibbets = 20000;
        push_click(m.window, 200, 450);
        m.pass();
        ASSERT_FALSE(s.game_running);
    }
    SDL_Point skip_point() const {
        const SDL_Rect r = m.skip_btn->msg_image_rect;
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
};

TEST_F(RoundEndTest, TheArrowStepsThroughTheTextsThenAwards) {
    finish_round();
    // Ten clicks in one batch advance ten texts.
    SDL_WarpMouseInWindow(m.window, 600, 540);
    for (int k = 0; k < 10; ++k) push_click(m.window, 600, 540);
    m.end_screen();
    EXPECT_EQ(m.txts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 1)");
    EXPECT_EQ(m.txts[8], "For all your efforts, we'll award you 5000 quibbets.");
    EXPECT_TRUE(s.game_running);
    EXPECT_EQ(m.i, 0);
    EXPECT_EQ(s.golden_quibbets, 1);
    EXPECT_EQ(s.quibbets, Num(5000));
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[5000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 1, 1, 5, 10]");
    m.pass();
    EXPECT_EQ(m.game->bear_fed_counter->shown_text(), "Bear has been fed 0 times");
    EXPECT_EQ(m.game->bear_lvl_counter->shown_text(), "Level 0 Bear");
}

TEST_F(RoundEndTest, SkipAwardsTheCountHeldAtTheStart) {
    s.golden_quibbets = 2;
    finish_round();
    const SDL_Point p = skip_point();
    push_click(m.window, 100, 100);     // outside: nothing
    push_click(m.window, p.x, p.y, 3);  // other button: nothing
    push_click(m.window, p.x, p.y);
    m.end_screen();
    EXPECT_EQ(m.txts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 3)");
    EXPECT_EQ(m.txts[8], "For all your efforts, we'll award you 15000 quibbets.");
    EXPECT_EQ(s.golden_quibbets, 3);
    EXPECT_EQ(s.quibbets, Num(15000));
}

TEST_F(RoundEndTest, TheFifthGoldenQuibbetShowsTheVictoryScreen) {
    s.golden_quibbets = 4;
    finish_round();
    // The count is saved as 0 on entry: the first frame already finds it there.
    push_click(m.window, 10, 10);    // outside the golden picture: nothing
    push_click(m.window, 600, 300);  // on it: play resumes
    m.end_screen();
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 0, 1, 5, 10]");
    EXPECT_TRUE(s.game_running);
    EXPECT_EQ(s.golden_quibbets, 0);
    EXPECT_EQ(s.quibbets, Num(0));
    EXPECT_EQ(m.golden_txt->shown_text(), "YOU WON!! (click quibbet to restart)");
    // The next round starts the golden count again.
    finish_round();
    const SDL_Point p = skip_point();
    push_click(m.window, p.x, p.y);
    m.end_screen();
    EXPECT_EQ(m.txts[7], "Get to 5 golden quibbets to REALLY win the game! (you have 1)");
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
    const int status = m.run();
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
    try {
        m.end_screen();
        ADD_FAILURE() << "the game did not end";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(dir.read("data/users/user.json"),
              "[10000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 2, 1, 5, 10]");
}

TEST_F(RoundEndTest, BoughtAppsAndVideosCarryOverWithinTheRun) {
    m.game->apps->me_toob->purchased = true;
    s.purchased_apps = {"DoZize"};
    finish_round();
    push_click(m.window, skip_point().x, skip_point().y);
    m.end_screen();
    EXPECT_TRUE(m.game->apps->me_toob->purchased);
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]");
}

TEST_F(RoundEndTest, FiftyRoundsKeepMemoryFlat) {
    long long after_warmup = 0;
    for (int round = 1; round <= 50; ++round) {
        const bool victory = s.golden_quibbets == 4;
        finish_round();
        const SDL_Point p = victory ? SDL_Point{600, 300} : skip_point();
        push_click(m.window, p.x, p.y);
        m.end_screen();
        ASSERT_TRUE(s.game_running);
        ASSERT_EQ(s.golden_quibbets, round % 5) << "round " << round;
        if (round == 10) after_warmup = allocated_bytes();
    }
    EXPECT_LT(allocated_bytes() - after_warmup, 256 * 1024) << "memory grows with rounds";
}

}  // namespace
}  // namespace qc
