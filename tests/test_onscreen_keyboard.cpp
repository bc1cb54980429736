// The channel's on-screen keyboard, driven as a player with a pad drives it:
// the focus's keys through the main loop, on a headless window.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

// The helpers walk the focus by name, so the tests depend on the names of the hit areas and not on
// their places. An ASSERT that fails inside a helper leaves only that helper: the test goes on,
// and later failures may just follow from the first.
class KeyboardTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    // Declared after seams and dir so that both are in place while the game is built, and are
    // still there while it is taken down.
    Main m;
    // Bound to the app inside m.game, so it must come after m, and a test that replaced the game
    // would leave it dangling.
    DoZizeApp& ch = *m.game->apps->channel;

    // The channel bought and open at its posting form.
    void SetUp() override {
        m.game->last_audience_step = 1e18;  // no audience tick: nothing but the keys changes the game
        test::open_posting_form(m);
        ASSERT_TRUE(ch.posting);
    }

    // Gives a name even when nothing has the focus, so tests can compare it without checking for
    // an empty result first.
    std::string focused() {
        const auto area = m.focus.focused(*m.game);
        return area ? area->name : "(none)";
    }
    // Handles the key at once, so the focus has moved before the next key is pushed. It runs no
    // full pass; tests that look at the drawn screen call run_pass themselves.
    void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        test::push_key_with(k, mod);
        m.take_events();
    }
    // Tab until `name` has the focus (the first Tab shows it), then Enter.
    void act_on(const std::string& name) {
        // The number of areas bounds the walk: one full round of Tabs passes each of them, so a
        // name not found by then is not in the cycle, and the assert says so.
        const size_t areas = m.game->hit_areas().size();
        if (!m.focus.shown()) key(SDLK_TAB);
        for (size_t tab = 0; tab <= areas && focused() != name; ++tab) key(SDLK_TAB);
        ASSERT_EQ(focused(), name) << "Tab never reaches it";
        key(SDLK_RETURN);
    }
    // Enter on the field is what brings the keyboard up; a mouse click on the same field does not.
    void open_by_focus() {
        act_on("text");
        ASSERT_TRUE(ch.keyboard_shown());
    }
    // `text` as a real keyboard types it ('\b' is Backspace).
    void type_on_keyboard(const std::string& text) {
        // SDL names a letter key by its small letter whatever the shift state, and the character
        // itself comes as text. So 'L' is pushed as the key l with the text "L". The events queue
        // up and the one pass below takes them all.
        for (char c : text) {
            if (c == '\b') test::push_key(SDLK_BACKSPACE);
            else test::push_key(static_cast<SDL_Keycode>(std::tolower(static_cast<unsigned char>(c))), std::string(1, c));
        }
        run_pass(m);
    }
    // `text` typed with the focus on the on-screen keyboard's keys.
    void type_on_screen(const std::string& text) {
        for (char c : text) {
            // The character functions need a value in the range of unsigned char; a plain char may
            // be negative.
            const auto u = static_cast<unsigned char>(c);
            // Caps is pressed only when a letter's case differs from the keyboard's present state,
            // and it stays as it was left. "Poop LOL" presses it three times: before P, before the
            // first o, and before LOL. Digits, signs and spaces leave it alone. The result of
            // isupper is turned into a bool because it may be any nonzero number.
            if (std::isalpha(u) && (std::isupper(u) != 0) != ch.keyboard->caps()) act_on("caps");
            if (c == '\b') act_on("backspace");
            else if (c == ' ') act_on("space");
            else act_on("key " + std::string(1, static_cast<char>(std::tolower(u))));
        }
        run_pass(m);
    }
};

// A tap on a touch screen is a click that SDL marks as the touch's: its
// player (a phone's) has no keyboard, and gets the on-screen one.
TEST_F(KeyboardTest, ATapOnTheFieldOpensIt) {
    const SDL_Point field = test::point_of(m, "text");
    SDL_Event tap{};
    tap.type = SDL_MOUSEBUTTONDOWN;
    tap.button.button = SDL_BUTTON_LEFT;
    // This mark is what sets the tap apart from a mouse click, which leaves the keyboard away in
    // the next test.
    tap.button.which = SDL_TOUCH_MOUSEID;
    tap.button.x = field.x;
    tap.button.y = field.y;
    tap.button.windowID = SDL_GetWindowID(m.window);
    SDL_PushEvent(&tap);
    run_pass(m);
    EXPECT_TRUE(ch.typing);
    EXPECT_TRUE(ch.keyboard_shown());
    EXPECT_FALSE(m.focus.shown()) << "its keys are tapped: no ring for keys the player has not got";
}

TEST_F(KeyboardTest, OpensFromTheFocusNeverFromAClick) {
    test::push_click(m.window, test::point_of(m, "text"));
    run_pass(m);
    EXPECT_TRUE(ch.typing);
    EXPECT_FALSE(ch.keyboard_shown()) << "a mouse player types on the keyboard they have";
    open_by_focus();
    EXPECT_EQ(focused(), "key 1") << "the focus starts on the keyboard";
    run_pass(m);
    // Drawn within the pane, under the field and clear of it.
    const SDL_Rect& board = ch.keyboard->rect();
    const SDL_Rect& field = ch.video_text_input->rect;
    EXPECT_FALSE(SDL_HasIntersection(&board, &field)) << "the field stays in sight";
    SDL_Rect inside{};
    // The part of the keyboard inside the pane must be the whole keyboard, which shows that no
    // edge sticks out.
    ASSERT_TRUE(SDL_IntersectRect(&board, &kAppPane, &inside));
    EXPECT_TRUE(SDL_RectEquals(&inside, &board));
    EXPECT_EQ(test::pixel(m.surface, board.x, board.y), (std::array<int, 3>{200, 6, 16})) << "its red edge";
    EXPECT_TRUE(ch.effects_running(0)) << "the field's caret still shows where the text goes";
}

TEST_F(KeyboardTest, EveryKeyIsInTheFocusCycleAndTheArrowsStayOnIt) {
    open_by_focus();
    std::set<std::string> visited;
    // Counted with the keyboard up, so its keys are included and that many Tabs make a full round
    // from wherever the focus starts.
    const size_t areas = m.game->hit_areas().size();
    for (size_t k = 0; k < areas; ++k) {
        key(SDLK_TAB);
        visited.insert(focused());
    }
    for (const OnscreenKey& k : ch.keyboard->keys()) EXPECT_TRUE(visited.contains(k.name)) << k.name;
    EXPECT_TRUE(visited.contains("submit")) << "the post button beside the keyboard";

    // One arrow press: where the focus stands, the arrow, and where it must end. The rows do not
    // line up key for key, so some moves up or down go to a key that is only near: "!" leads down
    // to caps, and done leads up to "@".
    struct Case {
        std::string from;
        SDL_Keycode arrow;
        std::string to;
    };
    const std::vector<Case> cases{
        {"key 1", SDLK_LEFT, "key 1"},  // the edges keep the focus on the keyboard
        {"key 1", SDLK_UP, "key 1"},       {"key 0", SDLK_RIGHT, "key 0"},  {"done", SDLK_DOWN, "done"},
        {"key 1", SDLK_DOWN, "key q"},     {"key q", SDLK_RIGHT, "key w"},  {"key !", SDLK_DOWN, "caps"},
        {"caps", SDLK_RIGHT, "space"},     {"space", SDLK_RIGHT, "backspace"}, {"backspace", SDLK_RIGHT, "done"},
        {"done", SDLK_UP, "key @"},        {"key m", SDLK_UP, "key j"},
    };
    for (const Case& c : cases) {
        // Tab goes round in a cycle, so each start can be reached from wherever the case before
        // ended.
        for (size_t tab = 0; tab <= areas && focused() != c.from; ++tab) key(SDLK_TAB);
        ASSERT_EQ(focused(), c.from);
        key(c.arrow);
        EXPECT_EQ(focused(), c.to) << "from " << c.from << " by " << SDL_GetKeyName(c.arrow);
    }
    EXPECT_EQ(ch.typed_text, "") << "moving types nothing";
}

TEST_F(KeyboardTest, TypesWhatTheRealKeysType) {
    // Backspace is '\b'. The field takes any text at any length; Backspace
    // on an empty text leaves it empty.
    const std::vector<std::string> texts{
        "cats",
        "Poop LOL",
        "it's (not) \"ok\"? #1 @me & you: yes; no - 2!",
        "\b\bab\b\bc",
        "1234567890 qwertyuiop asdfghjkl zxcvbnm,.?",
        "ZZ top ZZ top ZZ top ZZ top ZZ top ZZ top ZZ top ZZ top ZZ top",
    };
    // Each text is typed twice and the two results are compared with each other, not with a
    // written answer. "\b\bab\b\bc" should end as "c" both ways: two Backspaces on nothing, then a
    // and b typed and removed, then c.
    for (const std::string& text : texts) {
        ch.typed_text.clear();
        act_on("text");
        ASSERT_TRUE(ch.keyboard_shown());
        type_on_screen(text);
        const std::string on_screen = ch.typed_text;
        // Done puts the keyboard away but leaves the field typing, which the real keys below rely
        // on.
        act_on("done");
        ch.typed_text.clear();
        type_on_keyboard(text);
        EXPECT_EQ(on_screen, ch.typed_text) << text;
    }
    EXPECT_TRUE(seams.sounds.played.empty()) << "typing is silent, either way";
}

TEST_F(KeyboardTest, DoneAndEscapePutItAwayAndTheFocusGoesBackToTheField) {
    // SDLK_UNKNOWN marks the turn that uses the Done key; the other turn presses Escape.
    for (SDL_Keycode away : {SDLK_UNKNOWN, SDLK_ESCAPE}) {
        const std::string what = away == SDLK_ESCAPE ? "Escape" : "Done";
        open_by_focus();
        type_on_screen("a b");
        if (away == SDLK_ESCAPE) key(SDLK_ESCAPE);
        else act_on("done");
        run_pass(m);
        EXPECT_FALSE(ch.keyboard_shown()) << what;
        EXPECT_TRUE(ch.is_open() && ch.posting && ch.typing) << what << ": the form and its field stay";
        EXPECT_EQ(focused(), "text") << what;
        EXPECT_EQ(ch.typed_text, "a b") << what;
        // Emptied so that the second turn also starts from nothing and must again end as "a b".
        ch.typed_text.clear();
    }
    key(SDLK_ESCAPE);
    EXPECT_FALSE(ch.is_open()) << "Escape with the keyboard away leaves the channel, as before";
}

TEST_F(KeyboardTest, TheRealKeyboardStillTypesMeanwhile) {
    open_by_focus();
    type_on_keyboard("hi");
    EXPECT_EQ(ch.typed_text, "hi");
    // Backspace takes the i from "hi" and the m follows, giving "hm".
    test::push_key(SDLK_BACKSPACE);
    test::push_key(SDLK_m, "m");  // a letter here, not the mute
    run_pass(m);
    EXPECT_EQ(ch.typed_text, "hm");
    EXPECT_TRUE(m.prefs.sound_on);
    // Space and Enter press the focused key; the arrows walk the keys, not the videos.
    const long long shown = ch.shown_video_index;
    // The focus is still on "key 1", where opening put it: typing on the real keys has not moved
    // it.
    key(SDLK_RIGHT);
    EXPECT_EQ(focused(), "key 2");
    EXPECT_EQ(ch.shown_video_index, shown);
    // Space comes with its own text, as from a real key, and still must press the focused "key 2"
    // and not add a blank: "hm" becomes "hm2".
    test::push_key(SDLK_SPACE, " ");
    run_pass(m);
    EXPECT_EQ(ch.typed_text, "hm2");
    EXPECT_TRUE(ch.keyboard_shown());
}

TEST_F(KeyboardTest, CapsShiftsTheLettersOnly) {
    open_by_focus();
    type_on_screen("a");
    act_on("caps");
    EXPECT_TRUE(ch.keyboard->caps());
    // After the small a, caps turns this one into A, while 1 and ? come out unchanged: "aA1?".
    act_on("key a");
    act_on("key 1");
    act_on("key ?");
    run_pass(m);
    EXPECT_EQ(ch.typed_text, "aA1?");
    for (const OnscreenKey& k : ch.keyboard->keys()) {
        if (k.name == "key a") {
            EXPECT_EQ(k.label->shown_text(), "A");
        }
    }
    // Caps is still on when the keyboard goes away, so the next opening shows that it is reset.
    act_on("done");
    open_by_focus();
    EXPECT_FALSE(ch.keyboard->caps()) << "it opens in small letters";
}

TEST_F(KeyboardTest, MouseClicksOnItsKeysTypeAndElsewhereOnTheFormPutItAway) {
    open_by_focus();
    test::push_mouse_motion();
    test::push_click(m.window, test::point_of(m, "key z"));
    run_pass(m);
    EXPECT_EQ(ch.typed_text, "z");
    const SDL_Rect& board = ch.keyboard->rect();
    // Three pixels in from the corner is past the red edge but not yet on a key, so the click
    // types nothing and must not count as leaving the field.
    test::push_click(m.window, {board.x + 3, board.y + 3});  // its paper, between keys
    run_pass(m);
    EXPECT_TRUE(ch.keyboard_shown()) << "a click on the keyboard keeps the field typing";
    test::push_click(m.window, test::point_of(m, "* Abibos"));
    run_pass(m);
    EXPECT_FALSE(ch.typing);
    EXPECT_FALSE(ch.keyboard_shown()) << "leaving the field puts the keyboard away";
    test::push_click(m.window, test::point_of(m, "text"));
    run_pass(m);
    EXPECT_FALSE(ch.keyboard_shown()) << "and a click on the field does not bring it back";
}

TEST_F(KeyboardTest, ThePostThenWorks) {
    // Exactly the price of a post: in the next test, 4 quibbets are 6 too few.
    m.progress.quibbets = 10;
    open_by_focus();
    type_on_screen("Poop lol");
    act_on("done");
    ASSERT_EQ(focused(), "text");
    // With the keyboard away, Down leads from the field to the post button and no longer walks the
    // keys.
    key(SDLK_DOWN);
    ASSERT_EQ(focused(), "submit");
    key(SDLK_RETURN);
    run_pass(m);
    ASSERT_EQ(ch.videos.posted.size(), 1u);
    EXPECT_EQ(ch.typed_text, "");
    EXPECT_FALSE(ch.posting);
    // Comparing the whole list also shows that typing, Done and the arrow made no sound.
    EXPECT_EQ(seams.sounds.played, std::vector<Sound>{Sound::PostVideo});
}

TEST_F(KeyboardTest, ThePostButtonBesideItPostsAndTheMissingQuibbetsShowUnderIt) {
    m.progress.quibbets = 4;
    open_by_focus();
    type_on_screen("lol");
    act_on("submit");
    run_pass(m);
    EXPECT_TRUE(ch.videos.posted.empty());
    EXPECT_EQ(seams.sounds.played, std::vector<Sound>{Sound::Refused});
    EXPECT_EQ(ch.error_under_keyboard->shown_text(), "You need 6 more quibbets!");
    // The message must be clear of the keyboard and end within the pane's height, or the player
    // could not read what is missing.
    const SDL_Rect& line = ch.error_under_keyboard->msg_image_rect;
    const SDL_Rect& board = ch.keyboard->rect();
    EXPECT_FALSE(SDL_HasIntersection(&line, &board)) << "the line is read, not covered";
    EXPECT_LE(line.y + line.h, kAppPane.h);
    m.progress.quibbets = 10;
    // The refused post left the form, its text and the keyboard in place, so pressing the button
    // again is all that is needed.
    act_on("submit");
    run_pass(m);
    ASSERT_EQ(ch.videos.posted.size(), 1u);
    EXPECT_FALSE(ch.keyboard_shown());
    // The post closed the form, so this click on the channel's own button opens a new one.
    test::push_click(m.window, test::point_of(m, "post"));
    run_pass(m);
    EXPECT_FALSE(ch.keyboard->shown()) << "a new form starts without it";
}

}  // namespace
}  // namespace qc
