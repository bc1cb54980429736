// A fourth app that only the tests build: what an app the game does not ship
// gets from the registry and the App hooks alone, with no code of the main
// screen or the program changed for it. It is sold and opened from the menu
// like the others, its figure shows in the left pane, and its state is saved
// with the player's progress (every minute and at exit) in a file of its own,
// which a row added to the table of save files makes one of the game's saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "form/json_form.h"
#include "model/save_files.h"
#include "model/progress.h"
#include "model/save_rules.h"
#include "platform/saves.h"
#include "screens/apps.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"
#include "extra_rows.h"

namespace qc {
namespace {

using test::push_click;

constexpr const char* kTallyName = "Quibbet Tally";
constexpr const char* kTallyFile = "data/tally.json";
constexpr long long kTallyPrice = 300, kTallyLevel = 1;

constexpr long long kMostTaps = 1'000'000'000;

// The tally's file as the start reads it: a whole number of taps. A new game has none yet.
long long read_tally(const std::string& path) {
    if (!std::filesystem::exists(path)) return 0;
    return whole_entry(read_json_file(path), path, 0, kMostTaps);
}

// Counts the clicks on its paper and keeps the count in a file of its own, a
// row of the table of save files.
struct TallyApp final : App {
    explicit TallyApp(Shell* main) : App(main, kTallyName, kTallyPrice, kTallyLevel), taps(read_tally(kTallyFile)) {}
    void handle(const Event& event) override { click(event); }
    HitAreas hit_areas() override {
        HitAreas areas = App::hit_areas();
        // The paper counts a tap anywhere but on the back arrow.
        if (!area_at(areas, mouse_position())) areas.push_back({"paper", app_pane, [this] { ++taps; }});
        return areas;
    }
    bool draw() const override {
        paper->draw_image();
        title->draw_box();
        back_button->draw_image();
        return true;
    }
    bool save_state() override { return write_save(kTallyFile, std::to_string(taps)); }
    std::optional<std::string> pane_figure() const override { return std::to_string(taps) + " taps"; }
    long long taps = 0;
};

// Registered before the game is made, gone when the test ends: the app, and its file's row.
struct TallyRegistered {
    TallyRegistered() {
        add_extra_app({[](Shell* shell) { return std::make_unique<TallyApp>(shell); }, kTallyName, "quibbet"});
        const auto check = [](const std::string& path) { (void)read_tally(path); };
        add_extra_save_file({.name = "tally",
                             .paths = {kTallyFile},
                             .fresh = "0",
                             .fresh_meaning = "a tally of no taps",
                             .load = check,
                             .check = check,
                             .reset = true,
                             .kill_kind = "",
                             .fuzzed = false});
    }
    ~TallyRegistered() {
        clear_extra_save_files();
        clear_extra_apps();
    }
};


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
        run_pass(*m);
    }
    SDL_Point icon() { return middle(game().menu.app_buttons.back()->rect); }
};

TEST_F(ExtraAppTest, ItIsSoldLikeTheOthersAndOpensOnceBought) {
    ASSERT_EQ(game().apps->menu.size(), kAppNames.size() + 1);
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
        EXPECT_EQ(tally().bought(), c.bought) << c.name;
        EXPECT_EQ(game().pane() == &tally(), c.bought) << c.name;
        EXPECT_EQ(m->progress.quibbets, Num(c.bought ? 0.0 : c.quibbets)) << c.name;
        EXPECT_EQ(game().red_message.box ? game().red_message.box->shown_text() : "", c.told) << c.name;
        if (!c.bought) return;
        // Closed by its back arrow, opened again for nothing; the next start knows it is bought.
        click(middle(tally().back_button->rect));
        EXPECT_EQ(game().pane(), nullptr) << c.name;
        const Num before = m->progress.quibbets;  // level 1 earns a little every second
        click(icon());
        EXPECT_EQ(game().pane(), &tally()) << c.name;
        EXPECT_GE(m->progress.quibbets, before) << c.name << ": paid twice";
        ASSERT_TRUE(m->save_progress());
        m.reset();
        m.emplace();
        EXPECT_TRUE(tally().bought()) << c.name;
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
        m.emplace();
        if (c.refused) {
            std::filesystem::create_directories(fresh.path() / kTallyFile);
            fresh.write(std::string(kTallyFile) + "/in_the_way", "");
        }
        tally().taps = 7;
        testing::internal::CaptureStderr();
        m->request_exit();
        run_pass(*m);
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
    run_pass(*m);
    run_pass(*m);
    EXPECT_EQ(dir.read(kTallyFile), "3");
}

TEST_F(ExtraAppTest, ItsFigureFollowsItWhileOpenAndStaysWhenClosed) {
    ASSERT_EQ(game().left.figure_lines.size(), 1u) << "the market's figure keeps the pps line";
    TextBox& line = *game().left.figure_lines[0];
    m->progress.quibbets = kTallyPrice;
    m->progress.level = kTallyLevel;
    run_pass(*m);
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
    click(middle(tally().back_button->rect));
    tally().taps = 40;  // counted while closed: the pane keeps what it showed last
    run_pass(*m);
    EXPECT_EQ(line.shown_text(), "12 taps");
    EXPECT_EQ(game().left.pps_line_figure->shown_text(), "0 from stocks");
}

// Its file is a row of the table of save files: the start's sweep, the check
// of every write, the round reset and the way back from a damaged file all
// treat it as one of the game's own, with no code of theirs changed for it.
TEST_F(ExtraAppTest, ItsFileIsReadAtTheStartAndEveryWriteIsChecked) {
    tally().taps = 5;
    ASSERT_TRUE(m->save_progress());
    m.reset();
    m.emplace();
    EXPECT_EQ(tally().taps, 5) << "read back at the next start";
    // A count its reader would refuse is a failed save, named, and never becomes its last good copy.
    tally().taps = -1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m->save_progress());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(kTallyFile), std::string::npos) << told;
    EXPECT_EQ(dir.read(backup_path(kTallyFile)), "5");
}

TEST_F(ExtraAppTest, TheStartSweepsTheTemporariesOfItsFileAndTheRoundResetsIt) {
    tally().taps = 8;
    ASSERT_TRUE(m->save_progress());
    m.reset();
    const std::vector<std::string> left{"data/.tally.json.k1LL3d", "data/.tally.json.bak.k1LL3d"};
    for (const std::string& t : left) dir.write(t, "half");
    dir.write("data/.tally.json.bak.k1LL3d.not-ours", "kept");
    m.emplace();
    for (const std::string& t : left) EXPECT_FALSE(dir.exists(t)) << t;
    EXPECT_TRUE(dir.exists("data/.tally.json.bak.k1LL3d.not-ours"));
    Progress round;
    ASSERT_TRUE(round.reset_round());
    EXPECT_EQ(dir.read(kTallyFile), "0") << "a new round's tally";
}

TEST_F(ExtraAppTest, ADamagedFileIsOfferedItsLastGoodCopyOrAFreshStart) {
    struct Case {
        const char* what;
        const char* copy;  // its last good copy; none: nothing to restore
        const char* button;
        const char* after;  // the file the game starts from
    };
    const Case cases[] = {
        {"with a last good copy", "9", kRestoreButton, "9"},
        {"without one", nullptr, kStartAfreshButton, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.reset();
        test::GameDir fresh;
        fresh.write(kTallyFile, "lots");
        if (c.copy) fresh.write(backup_path(kTallyFile), c.copy);
        test::ChooserSeam chooser(0);
        Recovery recovery = save_recovery();
        testing::internal::CaptureStderr();
        EXPECT_EQ(test::start_with_recovery(recovery), "started");
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_NE(chooser.asked[0].find(kTallyFile), std::string::npos) << chooser.asked[0];
        EXPECT_EQ(chooser.buttons.at(0), c.button);
        if (!c.copy) {
            EXPECT_NE(chooser.asked[0].find("a tally of no taps"), std::string::npos) << chooser.asked[0];
        }
        EXPECT_EQ(fresh.read(kTallyFile), c.after);
        EXPECT_EQ(fresh.read(recovery.kept_as), "lots") << "the damaged file is kept";
        m.emplace();
        EXPECT_EQ(tally().taps, std::stoll(c.after));
        m.reset();
    }
}

// Apps with nothing of their own but the common frame, to fill the menu.
struct PlainApp final : App {
    PlainApp(Shell* main, const std::string& name) : App(main, name, kTallyPrice, kTallyLevel) {}
    void handle(const Event& event) override { click(event); }
    bool draw() const override {
        paper->draw_image();
        return true;
    }
};

struct PlainAppsAdded {
    explicit PlainAppsAdded(int count) {
        for (int k = 1; k <= count; ++k) {
            const std::string name = "Plain " + std::to_string(k);
            add_extra_app({[name](Shell* shell) { return std::make_unique<PlainApp>(shell, name); }, name, "quibbet"});
        }
    }
    ~PlainAppsAdded() { clear_extra_apps(); }
};

bool inside(const SDL_Rect& r, const SDL_Rect& in) {
    return r.x >= in.x && r.y >= in.y && r.x + r.w <= in.x + in.w && r.y + r.h <= in.y + in.h;
}

TEST(MenuOfMoreApps, EveryIconStandsInThePaneClearOfTheOthersAndTakesItsOwnClick) {
    for (const int added : {2, 5}) {
        SCOPED_TRACE(std::to_string(added) + " apps added");
        PlainAppsAdded apps(added);
        test::Seams seams;
        test::GameDir dir;
        Main m;
        run_pass(m);
        AppMenu& menu = m.game->menu;
        ASSERT_EQ(menu.app_buttons.size(), static_cast<size_t>(3 + added));
        // The game's own three stand where they always stood.
        EXPECT_EQ(menu.app_buttons[0]->rect.x, 490);
        EXPECT_EQ(menu.app_buttons[1]->rect.x, 660);
        EXPECT_EQ(menu.app_buttons[2]->rect.x, 840);
        // Help, the title, the gear and its badge, and the help note a failed browser brings.
        testing::internal::CaptureStderr();
        menu.help_unavailable();
        testing::internal::GetCapturedStderr();
        std::vector<SDL_Rect> others{menu.help_btn->msg_image_rect, menu.title->msg_image_rect, menu.gear->rect,
                                     menu.muted_badge->rect};
        for (const auto& line : menu.help_note) others.push_back(line->msg_image_rect);
        const HitAreas areas = m.game->hit_areas();
        for (size_t a = 0; a < menu.app_buttons.size(); ++a) {
            const SDL_Rect& icon = menu.app_buttons[a]->rect;
            EXPECT_TRUE(inside(icon, kAppPane)) << "icon " << a;
            EXPECT_TRUE(inside(menu.level_locks[a]->msg_image_rect, icon)) << "icon " << a << "'s level";
            for (size_t b = a + 1; b < menu.app_buttons.size(); ++b)
                EXPECT_FALSE(SDL_HasIntersection(&icon, &menu.app_buttons[b]->rect)) << "icons " << a << " and " << b;
            for (const SDL_Rect& other : others) EXPECT_FALSE(SDL_HasIntersection(&icon, &other)) << "icon " << a;
            const HitArea* hit = area_at(areas, middle(icon));
            ASSERT_NE(hit, nullptr) << "icon " << a;
            EXPECT_EQ(hit->name, m.game->apps->menu[a].app->app_name);
        }
    }
}

TEST(MenuOfMoreApps, OneAppPastItsPlacesIsRefusedByName) {
    PlainAppsAdded apps(6);
    test::Seams seams;
    test::GameDir dir;
    try {
        Main m;
        FAIL() << "a ninth app was given a place";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("the menu has room for 8 apps, not 9"), std::string::npos) << e.what();
    }
}

TEST(ShippedGame, HasItsThreeAppsAndNoOtherFigure) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    EXPECT_EQ(m.game->apps->menu.size(), kAppNames.size());
    EXPECT_TRUE(m.game->left.figure_lines.empty());
    EXPECT_EQ(sold_app_names().size(), kAppNames.size());
    dir.write("data/users/purchased_apps.json", R"(["Quibbet Tally"])");
    EXPECT_TRUE(read_purchased_apps("data/users/purchased_apps.json").empty()) << "a name the game does not sell buys nothing";
}

}  // namespace
}  // namespace qc
