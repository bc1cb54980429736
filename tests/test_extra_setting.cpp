// A switch that only the tests add: what a setting the game does not ship gets
// from the two tables alone (the preferences file's members, the settings
// screen's rows), with nothing else changed for it. Its row stands under the
// game's own with the keys moved below it, a click or the keys turn it, the file holds
// every change at once, the next start reads it back, and a bad value in the
// file costs only itself.
#include <gtest/gtest.h>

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
        ASSERT_EQ(m->game->panel(), &settings());
    }
    // What the file holds now, read as the next start reads it.
    bool saved_on() { return ChoiceMember{.name = kMember}.switch_of(Preferences(kPreferencesFile)); }
};

TEST_F(ExtraSettingTest, ItsRowStandsUnderTheGamesOwnWithTheKeysBelowIt) {
    open_settings();
    ASSERT_EQ(settings().rows.size(), 4u);
    EXPECT_EQ(settings().rows.back().get(), &row());
    EXPECT_EQ(row().label->shown_text(), "Tidy desk");
    EXPECT_EQ(row().state->shown_text(), "Off") << "an added switch starts off";
    // Below the last of the game's own rows and its note, and everything the screen shows still in the frame,
    // the keys under the new row, and no two of them on top of each other.
    std::vector<SDL_Rect> shown{settings().motion->note->msg_image_rect, row().icon_on->rect,
                                row().label->msg_image_rect, row().switch_on->rect, row().state->msg_image_rect,
                                row().note->msg_image_rect, settings().controls->button->rect};
    for (const auto& line : settings().keys) shown.push_back(line->msg_image_rect);
    EXPECT_GT(row().switch_on->rect.y, settings().motion->note->msg_image_rect.y);
    for (const auto& line : settings().keys) EXPECT_GT(line->msg_image_rect.y, row().note->msg_image_rect.y);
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
    open_settings();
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
    open_settings();
    EXPECT_TRUE(row().on()) << "read back at the next start";
    EXPECT_EQ(row().state->shown_text(), "On");
}

TEST_F(ExtraSettingTest, TheKeysReachItAndEnterTurnsIt) {
    open_settings();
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

}  // namespace
}  // namespace qc
