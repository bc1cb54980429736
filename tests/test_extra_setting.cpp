// A switch that only the tests add: what a setting the game does not ship gets
// from the two tables alone (the preferences file's members, the settings
// screen's rows), with nothing else changed for it. Its row stands after the
// game's own (on the page after theirs), a click or the keys turn it, the file holds
// every change at once, the next start reads it back, and a bad value in the
// file costs only itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/preferences.h"
#include "platform/paths.h"
#include "screens/apps.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "screens/focus.h"
#include "places.h"
#include "test_support.h"
#include "extra_rows.h"

namespace qc {
namespace {

constexpr const char* kMember = "tidy_desk";

const SwitchLook kTidyDesk{.member = kMember,
                           .area = "tidy desk",
                           .label = "Tidy desk",
                           .icon_on = "motion",
                           .icon_off = "motion",
                           .note = "The papers in one pile"};

// Added before the game is made, gone when the test ends.
struct TidyDeskAdded {
    TidyDeskAdded() { add_extra_switch(kTidyDesk); }
    ~TidyDeskAdded() { clear_extra_switches(); }
};

bool inside_frame(const SDL_Rect& r) { return r.x >= 0 && r.y >= 0 && r.x + r.w <= kFrameWidth && r.y + r.h <= kFrameHeight; }

// What a row shows, as last drawn.
std::vector<SDL_Rect> row_widgets(const SettingRow& row) {
    std::vector<SDL_Rect> out;
    if (const auto* s = dynamic_cast<const SwitchRow*>(&row)) {
        out = {s->icon_on->rect, s->label->msg_image_rect, s->switch_on->rect, s->state->msg_image_rect};
        if (s->note) out.push_back(s->note->msg_image_rect);
    } else if (const auto* v = dynamic_cast<const VolumeRow*>(&row)) {
        out = {v->label->msg_image_rect, v->down->rect, v->up->rect};
        for (const auto& pip : v->pips_on) out.push_back(pip->rect);
    } else if (const auto* n = dynamic_cast<const NotationRow*>(&row)) {
        out = {n->icon->msg_image_rect, n->label->msg_image_rect, n->note->msg_image_rect};
        for (const auto& choice : n->lit) out.push_back(choice->rect);
    }
    return out;
}

// Clicks the pager's buttons until the settings show `page`.
void turn_to(Main& m, SettingsScreen& settings, size_t page) {
    for (int k = 0; k < 20 && settings.page != page; ++k) {
        const SDL_Point at = test::point_of(*m.game, settings.page < page ? "next page" : "previous page");
        test::push_click(m.window, at.x, at.y);
        run_pass(m);
    }
    ASSERT_EQ(settings.page, page);
}

class ExtraSettingTest : public ::testing::Test {
protected:
    TidyDeskAdded added;
    test::Seams seams;
    test::GameDir dir;
    std::optional<Main> m{std::in_place};

    SettingsScreen& settings() { return *m->game->apps->settings_screen; }
    SwitchRow& row() { return settings().switch_row(kMember); }
    void click(SDL_Point p) {
        test::push_click(m->window, p.x, p.y);
        run_pass(*m);
    }
    void open_settings() {
        click(test::point_of(*m->game, kSettingsArea));
        ASSERT_EQ(m->game->pane(), &settings());
    }
    // The settings open on the page of the test's own row.
    void open_its_page() {
        if (m->game->pane() != &settings()) open_settings();
        turn_to(*m, settings(), settings().page_of(row()));
    }
    // What the file holds now, read as the next start reads it.
    bool saved_on() { return Preferences(kPreferencesFile).is_on(ChoiceMember{.name = kMember}); }
};

TEST_F(ExtraSettingTest, ItsRowStandsUnderTheGamesOwnWithTheKeysBelowIt) {
    open_settings();
    EXPECT_EQ(settings().rows.back().get(), &row()) << "after the game's own rows";
    open_its_page();
    EXPECT_EQ(row().label->shown_text(), "Tidy desk");
    EXPECT_EQ(row().state->shown_text(), "Off") << "an added switch starts off";
    // Everything its page shows stays in the frame, the keys under the rows, and no two of them on top of each
    // other.
    SettingsScreen& screen = settings();
    std::vector<SDL_Rect> shown{screen.title->msg_image_rect, screen.back_button->rect, screen.controls->button->rect,
                                screen.statistics->button->rect};
    if (screen.page_label) shown.push_back(screen.page_label->msg_image_rect);
    for (const auto& line : screen.keys) shown.push_back(line->msg_image_rect);
    for (const auto& shown_row : screen.rows_shown())
        for (const SDL_Rect& r : row_widgets(*shown_row)) shown.push_back(r);
    for (const auto& line : screen.keys) EXPECT_GT(line->msg_image_rect.y, row().note->msg_image_rect.y);
    for (size_t a = 0; a < shown.size(); ++a) {
        EXPECT_TRUE(inside_frame(shown[a])) << "widget " << a;
        for (size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_FALSE(SDL_HasIntersection(&shown[a], &shown[b])) << "widgets " << a << " and " << b;
    }
    // The pointer's hand and the keyboard's ring both read the areas: the switch is one of them.
    EXPECT_TRUE(settings().takes_click_at(middle(row().switch_on->rect)));
    EXPECT_FALSE(settings().takes_click_at(middle(row().label->msg_image_rect)));
}

TEST_F(ExtraSettingTest, EachClickTurnsItAndTheFileHoldsItAtOnceAndTheNextStartToo) {
    open_its_page();
    SurfacePtr off(SDL_DuplicateSurface(m->surface));
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "turned on" : "turned off");
        click(middle(row().switch_on->rect));
        EXPECT_EQ(row().on(), on);
        EXPECT_EQ(row().state->shown_text(), on ? "On" : "Off");
        EXPECT_EQ(saved_on(), on);
        EXPECT_EQ(test::same_pixels(off.get(), m->surface, row().switch_on->rect), !on) << "the switch as it stands";
        // The game's own choices are left as they were.
        EXPECT_TRUE(m->prefs.sound_on);
        EXPECT_EQ(m->prefs.volume, Choices::kDefaultVolume);
        EXPECT_FALSE(m->prefs.reduced_motion);
    }
    EXPECT_NE(dir.read(kPreferencesFile).find(R"("tidy_desk": true)"), std::string::npos) << dir.read(kPreferencesFile);
    m.reset();
    m.emplace();
    open_its_page();
    EXPECT_TRUE(row().on()) << "read back at the next start";
    EXPECT_EQ(row().state->shown_text(), "On");
}

TEST_F(ExtraSettingTest, TheKeysReachItAndEnterTurnsIt) {
    open_its_page();
    const auto focused = [&] {
        const auto area = m->focus.focused(*m->game);
        return area ? area->name : std::string("(none)");
    };
    // Tab goes round every place that takes a click: the switch is one of them.
    for (int k = 0; k < 40 && focused() != kTidyDesk.area; ++k) {
        test::push_key(SDLK_TAB);
        run_pass(*m);
    }
    ASSERT_EQ(focused(), kTidyDesk.area);
    test::push_key(SDLK_RETURN);
    run_pass(*m);
    EXPECT_TRUE(row().on());
    EXPECT_TRUE(saved_on());
}

TEST_F(ExtraSettingTest, ABadValueInTheFileCostsOnlyItself) {
    m.reset();
    dir.write(kPreferencesFile, R"({"sound": false, "tidy_desk": "yes", "volume": 30})");
    testing::internal::CaptureStderr();
    m.emplace();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data/preferences.json: \"tidy_desk\" is neither true nor false; it starts from its default"),
              std::string::npos)
        << said;
    EXPECT_FALSE(m->prefs.sound_on);
    EXPECT_EQ(m->prefs.volume, 30);
    open_settings();
    EXPECT_FALSE(row().on());
    // The next change writes a good one in its place.
    click(middle(settings().volume->up->rect));
    EXPECT_EQ(dir.read(kPreferencesFile), R"({"sound": false, "volume": 40, "reduced_motion": false, "tidy_desk": false})");
}

// More switches than one page holds: the rows go on over pages, each page
// stands inside the frame with nothing on top of anything else, and the
// mouse, Page Down and Up, and the focus's keys reach every row.
struct SwitchesAdded {
    std::vector<SwitchLook> looks;
    explicit SwitchesAdded(int count) {
        for (int k = 1; k <= count; ++k) {
            const std::string n = std::to_string(k);
            looks.push_back({.member = "extra_" + n,
                             .area = "extra " + n,
                             .label = "Extra " + n,
                             .icon_on = "motion",
                             .icon_off = "motion",
                             .note = k % 2 ? "A note under extra " + n : ""});
            add_extra_switch(looks.back());
        }
    }
    ~SwitchesAdded() { clear_extra_switches(); }
};

class ManySettingsTest : public ::testing::TestWithParam<int> {
protected:
    SwitchesAdded added{GetParam()};
    test::Seams seams;
    test::GameDir dir;
    std::optional<Main> m{std::in_place};

    SettingsScreen& settings() { return *m->game->apps->settings_screen; }
    void pass_with_key(SDL_Keycode key) {
        test::push_key(key);
        run_pass(*m);
    }
    std::string focused() {
        const auto area = m->focus.focused(*m->game);
        return area ? area->name : std::string("(none)");
    }
    void open_settings() {
        const SDL_Point gear = test::point_of(*m->game, kSettingsArea);
        test::push_click(m->window, gear.x, gear.y);
        run_pass(*m);
        ASSERT_EQ(m->game->pane(), &settings());
    }
};

TEST_P(ManySettingsTest, EveryPageStandsInTheFrameWithNothingOverAnything) {
    open_settings();
    SettingsScreen& screen = settings();
    const auto added_rows = std::count_if(screen.rows.begin(), screen.rows.end(), [](const auto& row) {
        const auto* s = dynamic_cast<const SwitchRow*>(row.get());
        return s && s->look.member.starts_with("extra_");
    });
    ASSERT_EQ(added_rows, GetParam()) << "every added switch has its row";
    ASSERT_GE(screen.page_count(), 2u);
    size_t seen = 0;
    for (size_t page = 0; page < screen.page_count(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        screen.turn_page(page);
        run_pass(*m);
        std::vector<SDL_Rect> shown{screen.title->msg_image_rect, screen.back_button->rect,
                                    screen.controls->button->rect, screen.statistics->button->rect,
                                    screen.page_label->msg_image_rect};
        if (page > 0) shown.push_back(screen.previous_page->rect);
        if (page + 1 < screen.page_count()) shown.push_back(screen.next_page->rect);
        for (const auto& line : screen.keys) shown.push_back(line->msg_image_rect);
        for (const auto& row : screen.rows_shown()) {
            for (const SDL_Rect& r : row_widgets(*row)) shown.push_back(r);
            ++seen;
        }
        for (size_t a = 0; a < shown.size(); ++a) {
            EXPECT_TRUE(inside_frame(shown[a])) << "widget " << a;
            EXPECT_GT(shown[a].w, 0) << "widget " << a << " drawn";
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(SDL_HasIntersection(&shown[a], &shown[b])) << "widgets " << a << " and " << b;
        }
    }
    EXPECT_EQ(seen, screen.rows.size()) << "every row on one page";
}

TEST_P(ManySettingsTest, TheMouseTurnsThePagesAndClicksEverySwitch) {
    open_settings();
    for (const SwitchLook& look : added.looks) {
        SCOPED_TRACE(look.area);
        SwitchRow& row = settings().switch_row(look.member);
        const size_t page = settings().page_of(row);
        while (settings().page < page) {
            const SDL_Point next = test::point_of(*m->game, "next page");
            test::push_click(m->window, next.x, next.y);
            run_pass(*m);
        }
        while (settings().page > page) {
            const SDL_Point back = test::point_of(*m->game, "previous page");
            test::push_click(m->window, back.x, back.y);
            run_pass(*m);
        }
        const SDL_Point at = test::point_of(*m->game, look.area);
        test::push_click(m->window, at.x, at.y);
        run_pass(*m);
        EXPECT_TRUE(row.on());
    }
    EXPECT_TRUE(m->prefs.sound_on) << "no click fell on a row of another page";
    EXPECT_FALSE(m->prefs.reduced_motion);
}

TEST_P(ManySettingsTest, TabAndEnterReachEveryRowThroughThePager) {
    open_settings();
    for (const SwitchLook& look : added.looks) {
        SCOPED_TRACE(look.area);
        // Tab goes round the page's places; on the pager's ">" Enter turns the page, and the focus goes on with
        // the new page's first row.
        for (int k = 0; k < 200 && focused() != look.area; ++k) {
            const bool on_next = focused() == "next page";
            const bool wanted_further = settings().page < settings().page_of(settings().switch_row(look.member));
            pass_with_key(on_next && wanted_further ? SDLK_RETURN : SDLK_TAB);
            if (on_next && wanted_further) {
                HitAreas first;
                settings().rows_shown().front()->add_areas(first);
                EXPECT_EQ(focused(), first.front().name) << "the focus on the new page's first row";
            }
        }
        ASSERT_EQ(focused(), look.area);
        pass_with_key(SDLK_RETURN);
        EXPECT_TRUE(settings().switch_row(look.member).on());
    }
}

TEST_P(ManySettingsTest, PageDownAndUpTurnThePagesAndStopAtTheEnds) {
    open_settings();
    const size_t last = settings().page_count() - 1;
    for (size_t k = 0; k < last + 2; ++k) pass_with_key(SDLK_PAGEDOWN);
    EXPECT_EQ(settings().page, last);
    EXPECT_EQ(area_named(settings().hit_areas(), "next page"), nullptr) << "no way past the last page";
    const std::string pages = std::to_string(last + 1);
    EXPECT_EQ(settings().page_label->shown_text(), "Page " + pages + " of " + pages);
    for (size_t k = 0; k < last + 2; ++k) pass_with_key(SDLK_PAGEUP);
    EXPECT_EQ(settings().page, 0u);
    EXPECT_EQ(area_named(settings().hit_areas(), "previous page"), nullptr);
    EXPECT_EQ(m->game->pane(), &settings()) << "the keys left the settings open";
}

std::string added_name(const ::testing::TestParamInfo<int>& added) { return std::to_string(added.param) + "Added"; }
INSTANTIATE_TEST_SUITE_P(ExtraSwitches, ManySettingsTest, ::testing::Values(2, 3, 6), added_name);

}  // namespace
}  // namespace qc
