// A stock's chart drawn on the game's frame, where the platform gives no
// window of its own (a page's one canvas): modal over the market, closed by
// its back arrow, Escape or a pad's B.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "screens/apps/stock_app.h"
#include "screens/chart_screen.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// Where the chart stands on the frame, and a point of its plot.
constexpr SDL_Rect kChartPlace{200, 50, 800, 500};
constexpr SDL_Point kInThePlot{600, 300};

Uint32 pixel_at(SDL_Surface* s, SDL_Point p) {
    return static_cast<const Uint32*>(s->pixels)[p.y * (s->pitch / 4) + p.x];
}

class ChartOnFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Level 0 with ten subscribers: an income of 50 a second, 5 every pass the game runs.
        dir.write("data/users/user.json", "[0, 0, 50, 0, 10, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]");
        m.emplace();
        m->game->last_audience_step = 1e18;  // no audience tick
        StockApp& market = *m->game->apps->stocks;
        market.progress->apps_open_this_run.push_back(market.app_name);
        test::open_in_pane(*m->game, market);
        run_pass(*m);
        seams.clock.t += 10;  // past the stocks' start-up gate
        run_pass(*m);
    }
    void TearDown() override {
        pad.reset();
        m.reset();
    }
    StockApp& market() { return *m->game->apps->stocks; }
    Stock& charted() { return *market().stocks.front(); }
    ChartScreen* chart() { return dynamic_cast<ChartScreen*>(m->screens.turn_screen()); }
    void open_chart() {
        charted().chart_wanted = true;
        m->open(std::make_unique<ChartScreen>(&*m, charted(), std::nullopt, ChartPlace::Picture));
        run_turn(*m);  // the turn that asked for it
        run_turn(*m);  // its first frame
    }
    // Turns for `seconds` of the game's clock.
    void turn_for(double seconds) {
        const double until = seams.clock.t + seconds;
        while (seams.clock.t < until && !m->exit_status) run_turn(*m);
    }

    test::Seams seams;
    test::GameDir dir;
    std::optional<Main> m;
    std::optional<test::VirtualPad> pad;
};

TEST_F(ChartOnFrame, ItIsDrawnOverTheGamesLastFrameWhichWaits) {
    const std::vector<Uint32> before = test::pixels_of(m->surface);
    const long long first_step = charted().step;
    open_chart();
    ASSERT_NE(chart(), nullptr);
    EXPECT_FALSE(chart()->standing().own_window) << "its events come through the game's turn";
    EXPECT_EQ(pixel_at(m->surface, kInThePlot), SDL_MapRGB(m->surface->format, 255, 255, 255)) << "the plot's white";
    // Outside its place the game's last frame stays as it was.
    const std::vector<Uint32> shown = test::pixels_of(m->surface);
    for (const SDL_Point p : {SDL_Point{100, 300}, SDL_Point{1100, 20}, SDL_Point{600, 580}})
        EXPECT_EQ(shown[static_cast<size_t>(p.y * m->surface->w + p.x)], before[static_cast<size_t>(p.y * m->surface->w + p.x)])
            << p.x << "," << p.y;
    // Modal: a click on the quibbet and two seconds earn nothing; the stock steps once a second.
    const Num held = m->progress.quibbets;
    test::push_click(m->window, test::point_of(*m->game, "quibbet"));
    turn_for(2.05);
    EXPECT_EQ(m->progress.quibbets.value(), held.value()) << "the game earned under the chart";
    EXPECT_EQ(chart(), m->screens.turn_screen()) << "the click did not close it";
    EXPECT_GE(charted().step, first_step + 2);
}

TEST_F(ChartOnFrame, ItsBackArrowEscapeAndAPadsBCloseItAndPlayGoesOn) {
    test::start_test_pads();
    pad.emplace();
    run_pass(*m);
    const std::vector<Uint32> market_frame = test::pixels_of(m->surface);
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"the back arrow", [&] { test::push_click(m->window, area_centre(chart()->hit_areas(), "back")); }},
        {"Escape", [] { test::push_key(SDLK_ESCAPE); }},
        {"a pad's B", [&] { pad->press(SDL_CONTROLLER_BUTTON_B); }},
    };
    for (const Case& c : cases) {
        open_chart();
        ASSERT_NE(chart(), nullptr) << c.how;
        c.close();
        for (int k = 0; k < 5 && m->screens.turn_screen() != m->game.get(); ++k) run_turn(*m);
        ASSERT_EQ(m->screens.turn_screen(), m->game.get()) << c.how << " closes the chart";
        EXPECT_FALSE(charted().chart_wanted) << c.how;
        EXPECT_EQ(m->game->pane(), &market()) << c.how << ": back in the market";
        EXPECT_FALSE(m->exit_status) << c.how;
        // The game goes on: the next pass earns, and its frame is drawn where the chart stood.
        const Num held = m->progress.quibbets;
        run_pass(*m);
        EXPECT_GT(m->progress.quibbets.value(), held.value()) << c.how;
        EXPECT_NE(pixel_at(m->surface, kInThePlot), SDL_MapRGB(m->surface->format, 255, 255, 255)) << c.how;
        EXPECT_EQ(test::pixels_of(m->surface)[static_cast<size_t>(kChartPlace.y * m->surface->w + kChartPlace.x + 30)],
                  market_frame[static_cast<size_t>(kChartPlace.y * m->surface->w + kChartPlace.x + 30)])
            << c.how;
    }
}

TEST_F(ChartOnFrame, TheWindowsCloseUnderItSavesAndEndsTheGame) {
    open_chart();
    test::push_quit();
    for (int k = 0; k < 5 && !m->exit_status; ++k) run_turn(*m);
    ASSERT_TRUE(m->exit_status);
    EXPECT_EQ(*m->exit_status, 0);
    const std::string saved = dir.read("data/users/user.json");
    EXPECT_EQ(nlohmann::json::parse(saved)[0].get<double>(), m->progress.quibbets.value()) << saved;
}

}  // namespace
}  // namespace qc
