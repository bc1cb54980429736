// A fourth app that only the tests build: what an app the game does not ship
// gets from the registry and the App hooks alone, with no code of the main
// screen or the program changed for it. It is sold and opened from the menu
// like the others, its figure shows in the left pane, and its state is saved
// with the player's progress (every minute and at exit).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "form/json_form.h"
#include "platform/saves.h"
#include "screens/apps.h"
#include "screens/game.h"
#include "shell/main.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

using test::push_click;

constexpr const char* kTallyName = "Quibbet Tally";
constexpr const char* kTallyFile = "data/tally.json";
constexpr long long kTallyPrice = 300, kTallyLevel = 1;

// Counts the clicks on its paper and keeps the count in a file of its own.
struct TallyApp final : App {
    explicit TallyApp(Shell* main) : App(main, kTallyName, kTallyPrice, kTallyLevel) {}
    void handle(const Event& event) override { click(event); }
    HitAreas hit_areas() override {
        HitAreas areas = App::hit_areas();
        // The paper counts a tap anywhere but on the back arrow.
        if (!area_at(areas, mouse_position())) areas.push_back({"paper", app_pane, [this] { ++taps; }});
        return areas;
    }
    bool draw() override {
        bg_img->draw_image();
        title->draw_box();
        back_button->draw_image();
        return true;
    }
    bool save_state() override {
        return save_file(kTallyFile, std::to_string(taps), [](const std::string& path) { (void)read_json_file(path); });
    }
    std::optional<std::string> pane_figure() const override { return std::to_string(taps) + " taps"; }
    long long taps = 0;
};

// Registered before the game is made, gone when the test ends.
struct TallyRegistered {
    TallyRegistered() {
        add_extra_app({[](Shell* shell) { return std::make_unique<TallyApp>(shell); }, kTallyName, "quibbet", 6, 1});
    }
    ~TallyRegistered() { clear_extra_apps(); }
};

SDL_Point centre(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

class ExtraAppTest : public ::testing::Test {
protected:
    TallyRegistered registered;
    test::Seams seams;
    test::GameDir dir;
    std::optional<Main> m{std::in_place};

    Game& game() { return *m->game; }
    TallyApp& tally() { return *static_cast<TallyApp*>(game().apps->menu.back().app); }
    void click(SDL_Point p) {
        push_click(m->window, p.x, p.y);
        m->pass();
    }
    SDL_Point icon() { return centre(game().menu.app_buttons.back()->rect); }
};

TEST_F(ExtraAppTest, ItIsSoldLikeTheOthersAndOpensOnceBought) {
    ASSERT_EQ(game().apps->menu.size(), 4u);
    EXPECT_EQ(game().menu.level_locks.back()->shown_text(), "lvl 1");
    struct Case {
        const char* name;
        double quibbets;
        long long level;
        bool bought;
        const char* told;
    };
    const Case cases[] = {
        {"one quibbet short", kTallyPrice - 1, kTallyLevel, false, "You need 1 quibbets to buy Quibbet Tally."},
        {"a level short", kTallyPrice, kTallyLevel - 1, false, "You need to be at level 1 to buy Quibbet Tally."},
        {"the price exactly", kTallyPrice, kTallyLevel, true, ""},
    };
    const auto play = [&](const Case& c) {
        m->progress.quibbets = c.quibbets;
        m->progress.level = c.level;
        click(icon());
        EXPECT_EQ(tally().purchased, c.bought) << c.name;
        EXPECT_EQ(game().panel() == &tally(), c.bought) << c.name;
        EXPECT_EQ(m->progress.quibbets, Num(c.bought ? 0.0 : c.quibbets)) << c.name;
        EXPECT_EQ(game().red_message.box ? game().red_message.box->shown_text() : "", c.told) << c.name;
        if (!c.bought) return;
        // Closed by its back arrow, opened again for nothing; the next start knows it is bought.
        click(centre(tally().back_button->rect));
        EXPECT_EQ(game().panel(), nullptr) << c.name;
        const Num before = m->progress.quibbets;  // level 1 earns a little every second
        click(icon());
        EXPECT_EQ(game().panel(), &tally()) << c.name;
        EXPECT_GE(m->progress.quibbets, before) << c.name << ": paid twice";
        ASSERT_TRUE(m->save_progress());
        m.reset();
        m.emplace();
        EXPECT_TRUE(tally().purchased) << c.name;
    };
    for (const Case& c : cases) {
        m.reset();
        test::GameDir fresh;  // each case in a new game of its own
        m.emplace();
        play(c);
        m.reset();
    }
}

TEST_F(ExtraAppTest, ItsStateIsSavedAtExitAndAFailureIsNoCleanEnd) {
    struct Case {
        const char* name;
        bool refused;  // a folder stands where the app's file goes
        int status;
    };
    for (const Case& c : {Case{"written", false, 0}, Case{"refused", true, 1}}) {
        m.reset();
        test::GameDir fresh;
        if (c.refused) {
            std::filesystem::create_directories(fresh.path() / kTallyFile);
            fresh.write(std::string(kTallyFile) + "/in_the_way", "");
        }
        m.emplace();
        tally().taps = 7;
        testing::internal::CaptureStderr();
        m->request_exit();
        m->pass();
        const int status = m->exit_status.value_or(-1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.name << ": " << told;
        if (c.refused) EXPECT_NE(told.find(kTallyFile), std::string::npos) << c.name << ": " << told;
        else EXPECT_EQ(fresh.read(kTallyFile), "7") << c.name;
        m.reset();
    }
}

TEST_F(ExtraAppTest, ThePeriodicSaveWritesItsStateToo) {
    tally().taps = 3;
    m->save_every_ms = 100;
    m->pass();
    m->pass();
    EXPECT_EQ(dir.read(kTallyFile), "3");
}

TEST_F(ExtraAppTest, ItsFigureFollowsItWhileOpenAndStaysWhenClosed) {
    ASSERT_EQ(game().left.figure_lines.size(), 1u) << "the market's figure keeps the pps line";
    TextBox& line = *game().left.figure_lines[0];
    m->progress.quibbets = kTallyPrice;
    m->progress.level = kTallyLevel;
    m->pass();
    EXPECT_EQ(line.shown_text(), "0 taps");
    const SDL_Rect drawn = line.msg_image_rect;
    ASSERT_GT(drawn.w, 0);
    ASSERT_LE(drawn.x + drawn.w, kAppPane.x) << "the figure stands in the left pane";
    SurfacePtr before(SDL_ConvertSurface(m->surface, m->surface->format, 0));
    click(icon());
    for (int k = 0; k < 12; ++k) click(test::point_of(*m, "paper"));  // taps on the open app's paper
    EXPECT_EQ(tally().taps, 12);
    EXPECT_EQ(line.shown_text(), "12 taps");
    EXPECT_FALSE(test::same_pixels(before.get(), m->surface, drawn)) << "the new count is not on the screen";
    click(centre(tally().back_button->rect));
    tally().taps = 40;  // counted while closed: the pane keeps what it showed last
    m->pass();
    EXPECT_EQ(line.shown_text(), "12 taps");
    EXPECT_EQ(game().left.quibbets_stock->shown_text(), "0 from stocks");
}

TEST(ShippedGame, HasItsThreeAppsAndNoOtherFigure) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    EXPECT_EQ(m.game->apps->menu.size(), 3u);
    EXPECT_TRUE(m.game->left.figure_lines.empty());
    EXPECT_EQ(sold_app_names().size(), 3u);
    dir.write("data/users/purchased_apps.json", R"(["Quibbet Tally"])");
    EXPECT_TRUE(read_purchased_apps("data/users/purchased_apps.json").empty()) << "a name the game does not sell buys nothing";
}

}  // namespace
}  // namespace qc
