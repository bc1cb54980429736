#include <gtest/gtest.h>

#include <filesystem>

#include "apps/stock_app.h"
#include "game.h"
#include "main.h"
#include "test_support.h"

namespace qc {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
};

TEST_F(MainLoopTest, StartsWithCaptionAndFixedWindow) {
    Main m;
    EXPECT_STREQ(SDL_GetWindowTitle(m.window), "Quibbet Clicker");
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(SDL_GetWindowFlags(m.window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(m.app_area, (std::array<int, 4>{400, 0, 1200, 600}));
    EXPECT_EQ(m.quibbet_area, (std::array<int, 4>{0, 0, 400, 1200}));
}

TEST_F(MainLoopTest, PassiveIncomeAddsATenthOfPpsEachPass) {
    dir.write("data/users/user.json", "[0, 0, 25, 0, 5, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]");
    Main m;
    const double t0 = seams.clock.t;
    for (int k = 0; k < 4; ++k) m.pass();
    EXPECT_EQ(m.stgs.quibbets.value(), 10.0);
    EXPECT_NEAR(seams.clock.t - t0, 0.4, 1e-5) << "each pass waits 100 ms";
}

TEST_F(MainLoopTest, ZeroIncomeStillMakesTheCountReal) {
    Main m;
    EXPECT_FALSE(m.stgs.quibbets.real);
    m.pass();
    EXPECT_TRUE(m.stgs.quibbets.real);
    EXPECT_EQ(m.stgs.quibbets.value(), 0.0);
}

struct ExitCase {
    const char* name;
    void (*push)();
};

TEST_F(MainLoopTest, CloseAndF11SaveAndEndWithSuccess) {
    const ExitCase cases[] = {
        {"close request", [] { test::push_quit(); }},
        {"F11", [] { test::push_key(SDLK_F11); }},
    };
    for (const auto& c : cases) {
        test::GameDir fresh;
        Main m;
        m.stgs.quibbets = 42;
        m.stgs.t_bear_fed = 3;
        c.push();
        EXPECT_EQ(m.run(), 0) << c.name;
        EXPECT_EQ(fresh.read("data/users/user.json"),
                  "[42, 3, 0, 0, 0, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]")
            << c.name;
        EXPECT_EQ(m.window, nullptr) << c.name << ": the window is closed";
    }
}

TEST_F(MainLoopTest, AFailedSaveOnExitIsNotASuccess) {
    Main m;
    std::filesystem::remove(dir.path() / "data/videos.json");
    std::filesystem::create_directory(dir.path() / "data/videos.json");
    test::push_quit();
    EXPECT_EQ(m.run(), 1);
    ASSERT_EQ(m.exit_errors.size(), 1u) << "the message box lists what failed";
    EXPECT_NE(m.exit_errors[0].find("data/videos.json"), std::string::npos) << m.exit_errors[0];
}

TEST_F(MainLoopTest, AFailureDuringPlayStillSavesTheStatistics) {
    Main m;
    m.stgs.quibbets = 42;
    m.stgs.t_bear_fed = 7;
    // The bear's picture is read every frame: gone, the frame cannot be drawn.
    std::filesystem::remove(dir.path() / "images/bear0.png");
    EXPECT_THROW(m.run(), GameError);
    EXPECT_EQ(dir.read("data/users/user.json").substr(0, 8), "[42, 7, ") << "progress lost with the failure";
}

TEST_F(MainLoopTest, AStockHistoryTheDiskRefusedIsWrittenOnExit) {
    // A history write fails during play; the exit writes it, or fails with it.
    for (const bool still_failing : {false, true}) {
        test::GameDir fresh;
        Main m;
        Stock& poopsi = *m.game->apps->stocks->stocks[1];
        const auto file = fresh.path() / "data/stocks/poopsi.json";
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        poopsi.value_history = {{0, 150}, {0, 1}};
        EXPECT_FALSE(poopsi.write_history());
        if (!still_failing) std::filesystem::remove(file);
        test::push_quit();
        EXPECT_EQ(m.run(), still_failing ? 1 : 0) << still_failing;
        if (!still_failing) EXPECT_EQ(fresh.read("data/stocks/poopsi.json"), "[[0, 150], [0, 1]]");
        else EXPECT_FALSE(m.exit_errors.empty());
    }
}

}  // namespace
}  // namespace qc
