// The Controls view: reached from the settings, back to them, and the pad's
// buttons named as the pad in use labels them.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/utf8.h"
#include "screens/controls_screen.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// Drives the game through its event queue and checks which pane is open and which words the
// Controls view shows for a pad's buttons. Input from the mouse, keyboard or a virtual pad takes
// effect in the pass that follows it, so the tests run a pass before they look. The fixture starts
// with the settings open, and the tests reach the view from there by its button. Pads are plugged
// in, used and pulled out while the view is open, and its words must follow.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::open_in_pane(*m.game, settings());
        run_pass(m);
    }
    // Runs even after a failed ASSERT, while the game in `m` is still alive.
    void TearDown() override { pads.clear(); }

    SettingsScreen& settings() { return *m.game->apps->settings_screen; }
    ControlsScreen& view() { return *settings().controls->view; }
    Screen* pane() { return m.game->pane(); }
    // The place is looked up by name at the moment of the call, so the named area has to be on
    // show already.
    void click(const std::string& name) {
        test::push_click(m.window, test::point_of(m, name));
        run_pass(m);
    }
    // The names the view shows for the pad's buttons now.
    std::vector<std::string> shown_words() {
        // The order matches `Case::words` below, and index 0, the confirm button, is what the
        // two-pad test reads.
        return {view().pad_confirm.name->shown_text(), view().pad_back.name->shown_text(),
                view().pad_start.name->shown_text(), view().pad_quit.name->shown_text()};
    }

    test::Seams seams;
    test::GameDir dir;
    Main m;
    std::vector<std::unique_ptr<test::VirtualPad>> pads;  // gone before the game's SDL
};

TEST_F(ControlsTest, TheSettingsButtonShowsTheViewAndItsArrowAndEscapeGoBack) {
    click("controls");
    ASSERT_EQ(pane(), &view());
    EXPECT_TRUE(view().is_open());
    EXPECT_FALSE(settings().is_open());
    EXPECT_EQ(test::point_of(m, "back").y, area_centre(view().hit_areas(), "back").y);
    click("back");
    EXPECT_EQ(pane(), &settings()) << "the arrow goes back to the settings, not the menu";
    click("controls");
    test::push_key(SDLK_ESCAPE);
    run_pass(m);
    EXPECT_EQ(pane(), &settings()) << "Escape too";
    test::push_key(SDLK_ESCAPE);
    run_pass(m);
    EXPECT_EQ(pane(), nullptr) << "and from the settings to the menu";
    // M still mutes over the view, and the window's close ends the game.
    test::open_in_pane(*m.game, settings());
    click("controls");
    // Compared with its earlier value, so the check holds whichever way the sound was set at the
    // start.
    const bool sound = m.prefs.sound_on;
    test::push_key(SDLK_m, "m");
    run_pass(m);
    EXPECT_NE(m.prefs.sound_on, sound);
    test::push_quit();
    run_pass(m);
    // An exit status not yet set is unequal to 0, so this also proves that the game has ended.
    EXPECT_EQ(m.exit_status, 0);
}

TEST_F(ControlsTest, ThePadsButtonsAreNamedByThePadsKind) {
    struct Case {
        const char* kind;
        Uint16 vendor, product;
        std::vector<std::string> words;  // confirm, back, start, quit
    };
    // Expected in three states: before a pad is plugged in, with a pad of unknown kind, and after
    // the last one is pulled out.
    const std::vector<std::string> neutral{"Confirm button", "Back button", "Start", "Select"};
    const std::vector<Case> cases{
        {"a pad of no known kind", 0, 0, neutral},
        {"Xbox 360", 0x045e, 0x028e, {"A", "B", "Start", "Back"}},
        {"Xbox One", 0x045e, 0x02ea, {"A", "B", "Menu", "View"}},
        {"PlayStation 3", 0x054c, 0x0268, {"Cross", "Circle", "Start", "Select"}},
        {"PlayStation 4", 0x054c, 0x05c4, {"Cross", "Circle", "Options", "Share / Create"}},
        {"PlayStation 5", 0x054c, 0x0ce6, {"Cross", "Circle", "Options", "Share / Create"}},
        // The lower button, which confirms, is labelled B on these.
        {"Nintendo Switch Pro", 0x057e, 0x2009, {"B", "A", "+", "-"}},
    };
    click("controls");
    EXPECT_EQ(shown_words(), neutral) << "no pad";
    EXPECT_EQ(view().pad_note->shown_text(), "(no pad plugged in)");
    test::start_test_pads();
    for (const Case& c : cases) {
        // The previous case's pad goes first, so one pass sees both the removal and the arrival;
        // two pads left open would make it unclear which one names the buttons.
        pads.clear();
        pads.push_back(std::make_unique<test::VirtualPad>(c.vendor, c.product));
        run_pass(m);
        ASSERT_EQ(open_pads(), 1) << c.kind;
        EXPECT_EQ(shown_words(), c.words) << c.kind << ", plugged in with the view open";
    }
    pads.clear();
    run_pass(m);
    EXPECT_EQ(shown_words(), neutral) << "pulled out";
}

TEST_F(ControlsTest, TwoPadsTheOnePressedLastNamesTheButtons) {
    test::start_test_pads();
    pads.push_back(std::make_unique<test::VirtualPad>(0x045e, 0x028e));   // Xbox 360
    pads.push_back(std::make_unique<test::VirtualPad>(0x054c, 0x05c4));   // PlayStation 4
    click("controls");
    EXPECT_EQ(shown_words()[0], "A") << "the first pad taken, before any press";
    pads[1]->stick(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    // Back to the centre, so the stick is not left pushed over when the other pad takes its turn.
    pads[1]->stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    run_pass(m);
    EXPECT_EQ(shown_words()[0], "Cross") << "the PlayStation pad moved the focus last";
    pads[0]->press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    run_pass(m);
    EXPECT_EQ(shown_words()[0], "A");
    // Removes the Xbox pad, the one used last, so the words have to fall back to the pad that
    // remains.
    pads.erase(pads.begin());
    run_pass(m);
    EXPECT_EQ(shown_words()[0], "Cross") << "the one left";
}

TEST_F(ControlsTest, EveryNameOfAButtonIsInTheGamesFont) {
    // A sign the font lacks would show as an empty box.
    TTF_Font* font = view().pad_confirm.name->drawn_font();
    ASSERT_TRUE(font);
    for (PadKind kind : {PadKind::None, PadKind::Unknown, PadKind::Xbox360, PadKind::XboxOne, PadKind::PlayStation3,
                         PadKind::PlayStation, PadKind::Nintendo}) {
        const PadWords words = pad_words(kind);
        for (const std::string& word : {words.confirm, words.back, words.start, words.quit, words.pad}) {
            EXPECT_FALSE(word.empty());
            // There is no step in the loop header because `next_code_point` moves `at` past the
            // character it reads. Going by code points checks a sign of several bytes as one
            // glyph.
            for (size_t at = 0; at < word.size();) {
                const char32_t c = next_code_point(word, at);
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << word << ": U+" << std::hex << static_cast<Uint32>(c);
            }
        }
    }
}

}  // namespace
}  // namespace qc
