// The settings screen and what it sets: the gear on the menu, sound on or off
// and its volume, reduced motion, and M, which mutes anywhere but in a
// video's text. Every change is in the preferences file at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/preferences.h"
#include "platform/paths.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "game_fixture.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// The area compared is taken from the first surface alone, so both must have the same size. The
// callers pass the window surface and copies of it.
bool same_frame(SDL_Surface* a, SDL_Surface* b) { return test::same_pixels(a, b, {0, 0, a->w, a->h}); }

// Input goes through the SDL event queue and a single pass of the game handles it. The tests then
// read the outcome in up to four places: the preferences in memory, the file, the sound seam and
// the window surface.
class SettingsScreenTest : public test::GameFixture {
protected:
    // No audience tick: it could change a counter between two frames compared.
    SettingsScreenTest() { game.last_audience_step = 1e18; }
    SettingsScreen& screen() { return *game.apps->settings_screen; }
    void click(SDL_Point p) {
        test::push_click(m.window, p.x, p.y);
        run_pass(m);
    }
    // The text is what the key would type. Escape is sent without any, the letter M with "m" or
    // "M", because a text field and the mute key both have a claim on it.
    void key(SDL_Keycode k, const std::string& text = "") {
        test::push_key(k, text);
        run_pass(m);
    }
    // What the file holds now, read as the next start reads it.
    Preferences saved() { return Preferences(kPreferencesFile); }
};

TEST_F(SettingsScreenTest, TheGearOpensItAndTheArrowOrEscapeBringTheMenuBack) {
    run_pass(m);
    // A copy is needed because later passes draw into the window surface itself.
    SurfacePtr menu(SDL_DuplicateSurface(m.surface));
    const SDL_Point gear = middle(game.menu.gear->rect);
    // On the paper, clear of everything else the menu shows.
    for (const auto& icon : game.menu.app_buttons) EXPECT_FALSE(SDL_HasIntersection(&game.menu.gear->rect, &icon->rect));
    EXPECT_FALSE(SDL_HasIntersection(&game.menu.gear->rect, &game.menu.help_btn->msg_image_rect));
    EXPECT_TRUE(game.takes_click_at(gear));
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    // The two ways of closing run one after the other in the same game, so the second round also
    // shows that the gear opens the screen again after it has been closed.
    for (const Case& c : {Case{"the back arrow", [&] { click(middle(screen().back_button->rect)); }},
                          Case{"Escape", [&] { key(SDLK_ESCAPE); }}}) {
        SCOPED_TRACE(c.what);
        click(gear);
        // This must stop the test: with another pane open, the closing click or key would act on
        // something else.
        ASSERT_EQ(game.pane(), &screen());
        EXPECT_EQ(screen().title->shown_text(), "Settings");
        // Without this check the comparison after closing would also pass if the settings had
        // never been drawn.
        EXPECT_FALSE(same_frame(menu.get(), m.surface));
        c.close();
        EXPECT_EQ(game.pane(), nullptr);
        // As after any app, the menu comes back with the next event.
        test::push_mouse_motion();
        run_pass(m);
        EXPECT_TRUE(same_frame(menu.get(), m.surface)) << "the menu as it was";
    }
}

// Each row starts from the same state (sound on, volume 70, full motion) and expects one change
// from it, or none. Steps count from zero in the arrays and stand for tens: index 2 gives 30,
// index 9 gives 100. The arrows move by 10, to 60 or 80.
TEST_F(SettingsScreenTest, EachControlSetsSavesAndAppliesItsChoice) {
    struct Case {
        const char* what;
        std::function<SDL_Point(SettingsScreen&)> at;
        bool sound_on;
        int volume;
        bool reduced_motion;
    };
    const std::vector<Case> cases{
        {"volume down", [](SettingsScreen& screen) { return middle(screen.volume->down->rect); }, true, 60, false},
        {"volume up", [](SettingsScreen& screen) { return middle(screen.volume->up->rect); }, true, 80, false},
        {"the third step", [](SettingsScreen& screen) { return middle(screen.volume->pips_on[2]->rect); }, true, 30, false},
        {"the last step", [](SettingsScreen& screen) { return middle(screen.volume->pips_off[9]->rect); }, true, 100, false},
        {"sound off", [](SettingsScreen& screen) { return middle(screen.sound->switch_on->rect); }, false, 70, false},
        {"reduced motion", [](SettingsScreen& screen) { return middle(screen.motion->switch_off->rect); }, true, 70, true},
        {"the title: nothing", [](SettingsScreen& screen) { return middle(screen.title->msg_image_rect); }, true, 70, false},
    };
    click(middle(game.menu.gear->rect));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The baseline has to reach three places: memory, the file through save(), and the output
        // through apply_sound(). Otherwise the 60 left by the first row would be the second row's
        // starting point.
        m.prefs.sound_on = true;
        m.prefs.volume = 70;
        m.prefs.reduced_motion = false;
        m.prefs.save();
        apply_sound(m.prefs);
        // The table is built before the gear is clicked, so a row holds a function and its point
        // is looked up here, with the screen open.
        const SDL_Point p = c.at(screen());
        // The row's name decides what is expected: only the title takes no click. Renaming that
        // row means changing this string as well.
        EXPECT_EQ(screen().takes_click_at(p), std::string(c.what) != "the title: nothing");
        click(p);
        const Preferences file = saved();
        EXPECT_EQ(file.sound_on, c.sound_on);
        EXPECT_EQ(file.volume, c.volume);
        EXPECT_EQ(file.reduced_motion, c.reduced_motion);
        // Sound off silences the output without losing the volume: that row expects 70 in the file
        // and 0 here.
        EXPECT_EQ(seams.sounds.volume, c.sound_on ? c.volume : 0) << "the output plays at the choice";
        EXPECT_EQ(game.pane(), &screen());
    }
    // The volume stops at its ends.
    for (int k = 0; k < 12; ++k) click(middle(screen().volume->up->rect));
    // The last row left the volume at 70, so three clicks reach 100 and the other nine must change
    // nothing.
    EXPECT_EQ(m.prefs.volume, 100);
    // Ten clicks bring 100 down to 0, and the last two must leave it there.
    for (int k = 0; k < 12; ++k) click(middle(screen().volume->down->rect));
    EXPECT_EQ(m.prefs.volume, 0);
}

TEST_F(SettingsScreenTest, WithoutASoundDeviceItSaysSoAndKeepsTheChoices) {
    // The note holds its text with or without a device, so only the pixels drawn in its rectangle
    // tell whether it is shown.
    const auto red_pixels = [&](const SDL_Rect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const auto p = test::pixel(m.surface, x, y);
                // Green and blue must be low as well, or light paper, high in all three colours,
                // would count as red.
                if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++n;
            }
        return n;
    };
    for (const bool device : {true, false}) {
        seams.sounds.device = device;
        click(middle(game.menu.gear->rect));
        ASSERT_EQ(game.pane(), &screen());
        run_pass(m);
        const TextBox& note = *screen().sound->no_device_note;
        EXPECT_EQ(note.msg, kNoSoundDevice);
        EXPECT_EQ(red_pixels(note.msg_image_rect) > 0, !device) << (device ? "a device" : "no device");
        // A missing device must not turn the preference off: the switch shows what the player
        // chose, not whether anything can be heard.
        EXPECT_EQ(screen().sound->state->shown_text(), "On") << "the player's choice, as it is";
        EXPECT_EQ(m.prefs.volume, Preferences::kDefaultVolume);
        EXPECT_LE(right_of(note.msg_image_rect), right_of(kAppPane));
        // Back to the menu, where the next round clicks the gear again.
        key(SDLK_ESCAPE);
    }
}

// The steps share one game and build on each other. The sound goes off, on, off in the booster
// app, stays off while a letter is typed, comes on outside the field, and stays on while the
// second letter is typed.
TEST_F(SettingsScreenTest, MMutesAnywhereButInAVideosText) {
    // The badge on the gear: red where the gear's face is orange.
    const SDL_Point badge = middle(game.menu.muted_badge->rect);
    run_pass(m);
    const auto unmuted = test::pixel(m.surface, badge.x, badge.y);
    key(SDLK_m, "m");
    EXPECT_FALSE(m.prefs.sound_on);
    EXPECT_FALSE(saved().sound_on);
    EXPECT_EQ(seams.sounds.volume, 0);
    const auto muted = test::pixel(m.surface, badge.x, badge.y);
    EXPECT_NE(muted, unmuted);
    EXPECT_GT(muted[0], 150);
    // Low green is what tells red from orange, as both are high in red.
    EXPECT_LT(muted[1], 80);
    // The capital letter toggles just like the small one.
    key(SDLK_m, "M");
    EXPECT_TRUE(saved().sound_on);
    EXPECT_EQ(seams.sounds.volume, Preferences::kDefaultVolume);
    EXPECT_EQ(test::pixel(m.surface, badge.x, badge.y), unmuted);

    // In an app too.
    LikeSubHackApp& booster = *game.apps->booster;
    // Listing the name marks the app as bought in this run, so it can be shown without paying for
    // it.
    booster.progress->apps_open_this_run.push_back(booster.app_name);
    game.shell->show(booster);
    key(SDLK_m, "m");
    EXPECT_FALSE(m.prefs.sound_on);
    key(SDLK_ESCAPE);

    // The video's text field takes it as a letter.
    DoZizeApp& channel = *game.apps->channel;
    channel.progress->apps_open_this_run.push_back(channel.app_name);
    game.shell->show(channel);
    // The form is opened by its flag instead of a click. The pass that follows has to come before
    // the field is clicked.
    channel.posting = true;
    run_pass(m);
    click(middle(channel.video_text_input->rect));
    ASSERT_TRUE(channel.typing);
    key(SDLK_m, "m");
    EXPECT_EQ(channel.typed_text, "m");
    EXPECT_FALSE(m.prefs.sound_on) << "still muted";
    // The form open but its field left: M mutes again.
    click({1100, 550});  // an empty spot of the posting form
    ASSERT_FALSE(channel.typing);
    key(SDLK_m, "m");
    EXPECT_TRUE(m.prefs.sound_on);
    EXPECT_EQ(channel.typed_text, "m");

    // The form closed (Escape) with the field still taking keys: back in the
    // list, M types there and only there.
    click(middle(channel.video_text_input->rect));
    ASSERT_TRUE(channel.typing);
    // Escape closes the form but leaves the typing flag set, which the two assertions below
    // confirm before M is pressed.
    key(SDLK_ESCAPE);
    game.shell->show(channel);
    run_pass(m);
    ASSERT_FALSE(channel.posting);
    ASSERT_TRUE(channel.typing);
    key(SDLK_m, "m");
    // The first "m" is still in the field from before, so the new letter makes it "mm".
    EXPECT_EQ(channel.typed_text, "mm");
    EXPECT_TRUE(m.prefs.sound_on) << "one key, one action";
}

TEST_F(SettingsScreenTest, MMutesOnTheRoundEndScreens) {
    // With 109 feedings done and 20000 quibbets against a cost of 18992, one click on the bear
    // makes the 110th feeding and ends the round.
    s.t_bear_fed = 109;
    s.bear_feed_cost = 18992;
    s.quibbets = 20000;
    click(test::point_of(m, "bear"));
    ASSERT_FALSE(s.game_running);
    // Three presses take the sound off, on and off again, so the test ends muted. All input is
    // queued beforehand because run_round_end keeps control until the screens are left; the click
    // on the skip button comes last for that reason.
    test::push_key(SDLK_m, "m");
    test::push_key(SDLK_m, "m");
    test::push_key(SDLK_m, "m");
    SDL_WarpMouseInWindow(m.window, m.round_end->skip_btn->msg_image_rect.x + 5, m.round_end->skip_btn->msg_image_rect.y + 5);
    test::push_click(m.window, m.round_end->skip_btn->msg_image_rect.x + 5, m.round_end->skip_btn->msg_image_rect.y + 5);
    run_round_end(m);
    EXPECT_FALSE(m.prefs.sound_on);
    EXPECT_FALSE(saved().sound_on);
}

// Every frame shown during the pauses, as the player saw it.
struct Film {
    explicit Film(test::FakeClock& c) : clock(c) {
        // The hook captures this Film by address, so a Film must stay where it was built. Frames
        // are copied since the surface is drawn over, and nothing is filmed while the screen
        // pointer is null.
        clock.each = [this](int) {
            if (screen) frames.emplace_back(SDL_DuplicateSurface(screen));
        };
    }
    test::PauseHook clock;
    SDL_Surface* screen = nullptr;
    std::vector<SurfacePtr> frames;
};

TEST_F(SettingsScreenTest, ReducedMotionShowsEveryFrameAsDrawn) {
    struct Case {
        const char* what;
        const char* place;
        std::function<void()> setup;
    };
    const std::vector<Case> cases{
        {"a click on the quibbet", "quibbet", [] {}},
        {"a feeding", "bear", [&] { s.quibbets = Num(1000); }},
        {"a level-up", "bear", [&] {
             // One feeding short of the threshold, so the click on the bear is the one that levels
             // it up.
             s.quibbets = Num(1000);
             s.t_bear_fed = s.level_up - 1;
         }},
    };
    for (const bool reduced : {true, false}) {
        m.prefs.reduced_motion = reduced;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reduced ? ", reduced motion" : ", full motion"));
            c.setup();
            run_pass(m);
            Film film(seams.clock);
            film.screen = m.surface;
            // The film's clock lives only for this case, so the seam's own clock has to be put
            // back before the block ends.
            use_clock(&film.clock);
            // Each pause of a pass shows the frame drawn before it, or that frame with effects over it.
            int shown = 0, moving = 0;
            // Only the first pass gets the click; the other seven give its effect time to play
            // out. The reference frame is taken anew before each pass, so an ordinary redraw
            // between passes does not count as motion.
            for (int k = 0; k < 8; ++k) {
                SurfacePtr drawn(SDL_DuplicateSurface(m.surface));
                film.frames.clear();
                if (k == 0) test::push_click(m.window, test::point_of(m, c.place));
                run_pass(m);
                for (const auto& f : film.frames) {
                    ++shown;
                    moving += !test::same_pixels(f.get(), drawn.get(), {0, 0, 1200, 600});
                }
            }
            use_clock(&seams.clock);
            if (reduced) {
                EXPECT_EQ(moving, 0);
                EXPECT_EQ(shown, 8) << "one plain 100 ms pause a pass";
            } else {
                EXPECT_GT(moving, 0) << "the effect shows without reduced motion";
            }
            // An effect still running would otherwise show up in the next case's frames.
            game.stop_effects();
        }
    }
}

TEST_F(SettingsScreenTest, ReducedMotionLeavesTheVictoryScreenStill) {
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        m.prefs.reduced_motion = reduced;
        // Four golden quibbets already held make the end of this round the victory screen.
        s.golden_quibbets = 4;
        s.t_bear_fed = 109;
        s.bear_feed_cost = 18992;
        s.quibbets = 20000;
        click(test::point_of(m, "bear"));
        ASSERT_FALSE(s.game_running);
        test::PauseHook hook(seams.clock);
        SurfacePtr first;
        int changed = 0;
        // 20 ms a frame: the burst would run from the 50th frame to the 95th.
        hook.each = [&](int) {
            // The first pause supplies the still picture, and the later ones are compared with it.
            if (!first) first.reset(SDL_DuplicateSurface(m.surface));
            else changed += !same_frame(first.get(), m.surface);
            // Pause 120 comes well after the burst is over, so all of it is counted before the
            // click leaves the screen.
            if (hook.pauses == 120) test::push_click(m.window, test::point_of(m, "golden quibbet"));
        };
        SDL_WarpMouseInWindow(m.window, 600, 300);
        use_clock(&hook);
        run_round_end(m);
        use_clock(&seams.clock);
        if (reduced) EXPECT_EQ(changed, 0);
        else EXPECT_GT(changed, 20);
    }
}

TEST_F(SettingsScreenTest, TheHandShowsOverEveryControl) {
    click(middle(game.menu.gear->rect));
    SettingsScreen& sc = screen();
    struct Spot {
        const char* what;
        SDL_Point at;
        Pointer expected;
    };
    const std::vector<Spot> spots{
        {"back arrow", middle(sc.back_button->rect), Pointer::Hand},
        {"sound switch", middle(sc.sound->switch_on->rect), Pointer::Hand},
        {"volume down", middle(sc.volume->down->rect), Pointer::Hand},
        {"a volume step", middle(sc.volume->pips_on[4]->rect), Pointer::Hand},
        {"volume up", middle(sc.volume->up->rect), Pointer::Hand},
        {"motion switch", middle(sc.motion->switch_on->rect), Pointer::Hand},
        {"a label", middle(sc.motion->label->msg_image_rect), Pointer::Arrow},
        {"the keys", middle(sc.keys[1]->msg_image_rect), Pointer::Arrow},
        {"paper", {1150, 580}, Pointer::Arrow},
        {"the quibbet beside it", test::point_of(m, "quibbet"), Pointer::Hand},
    };
    // The pointer only moves and nothing is clicked, so no spot changes what the next one finds.
    // The quibbet lies outside the pane and must still show the hand with the settings open.
    for (const Spot& spot : spots) {
        SDL_WarpMouseInWindow(m.window, spot.at.x, spot.at.y);
        run_pass(m);
        EXPECT_EQ(shown_pointer(), spot.expected) << spot.what;
    }
}

}  // namespace
}  // namespace qc
