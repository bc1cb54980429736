// Playing with a gamepad: SDL's virtual pads, plugged in and out while the
// game runs, move and use the same focus as the keys.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/gamepad.h"
#include "platform/sdl_session.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/chart_screen.h"
#include "screens/controls_screen.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

using test::VirtualPad;

// The switch has no default, so a compiler that checks enum switches can point at an action added
// without a name here. Such a value would fall through to "?".
const char* name_of(PadAction a) {
    switch (a) {
        case PadAction::None: return "None";
        case PadAction::Up: return "Up";
        case PadAction::Down: return "Down";
        case PadAction::Left: return "Left";
        case PadAction::Right: return "Right";
        case PadAction::Act: return "Act";
        case PadAction::Back: return "Back";
        case PadAction::Start: return "Start";
        case PadAction::Quit: return "Quit";
    }
    return "?";
}

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace. That is why the unnamed namespace is closed before it and opened again after. With
// it, a failed comparison prints Up or Act instead of the raw value.
void PrintTo(PadAction a, std::ostream* os) { *os << name_of(a); }

namespace {

// ---------------------------------------------------------------- what a press means

// The pad's events as the game reads them, with SDL alone.
class PadReading : public ::testing::Test {
protected:
    // A pad's arrival is an event like any other. Draining the queue hands it to read_pad, which
    // takes the pad but answers None, so read() comes back empty. Only then does open_pads() count
    // the pad, and each test starts with an empty queue.
    void SetUp() override {
        test::start_test_pads();
        pad.emplace();
        EXPECT_TRUE(read().empty());  // the pad's arrival
        ASSERT_EQ(open_pads(), 1);
    }
    // Lets go of the pad while the SDL session is still there.
    void TearDown() override { pad.reset(); }

    // Empties SDL's queue and keeps the actions in the order they came. Each event goes through
    // read_pad, even one that means no action, because that is also how pads are taken and let go.
    std::vector<PadAction> read() {
        std::vector<PadAction> out;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (const PadAction a = read_pad(e); a != PadAction::None) out.push_back(a);
        return out;
    }

    // Declared before the pad, so it is destroyed after it.
    SdlSession session;
    std::optional<VirtualPad> pad;
};

// An empty list marks a button without an action. The lists are compared whole, so a press that
// gave its action twice, or a second one on letting go, fails too.
TEST_F(PadReading, ButtonsMeanTheirActionOncePerPress) {
    const std::vector<std::pair<SDL_GameControllerButton, std::vector<PadAction>>> cases{
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {PadAction::Up}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {PadAction::Down}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {PadAction::Left}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {PadAction::Right}},
        {SDL_CONTROLLER_BUTTON_A, {PadAction::Act}},
        {SDL_CONTROLLER_BUTTON_B, {PadAction::Back}},
        {SDL_CONTROLLER_BUTTON_START, {PadAction::Start}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {PadAction::Quit}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
    };
    for (const auto& [button, meant] : cases) {
        pad->press(button);
        EXPECT_EQ(read(), meant) << SDL_GameControllerGetStringForButton(button);
    }
    // Held over many reads: still the one press.
    pad->hold(SDL_CONTROLLER_BUTTON_A);
    // Actions come from events, not from the button's state: one hold queues one button-down, so
    // the first of the five rounds finds Act and the other four find nothing.
    std::vector<PadAction> held;
    for (int k = 0; k < 5; ++k) {
        SDL_PumpEvents();
        for (PadAction a : read()) held.push_back(a);
    }
    EXPECT_EQ(held, std::vector<PadAction>{PadAction::Act});
}

// Two thresholds keep a stick near the edge from chattering. A push counts from kStickPush on, and
// the next one on that side counts only after the stick fell below kStickRelease. So 20000,
// kStickRelease, 20000 is one move, while a dip to kStickRelease - 1 in between makes it two.
// Crossing straight from 20000 to -20000 is a new push, without a stop at rest.
TEST_F(PadReading, TheStickMovesOncePerPushPastItsDeadZone) {
    struct Case {
        const char* what;
        SDL_GameControllerAxis axis;
        std::vector<Sint16> values;
        std::vector<PadAction> meant;
    };
    const std::vector<Case> cases{
        {"a push held and pushed further is one move", SDL_CONTROLLER_AXIS_LEFTX, {20000, 30000, 32767, 25000},
         {PadAction::Right}},
        {"inside the dead zone: nothing", SDL_CONTROLLER_AXIS_LEFTX, {6000, kStickPush - 1, -(kStickPush - 1)}, {}},
        {"back to rest, then pushed again: two", SDL_CONTROLLER_AXIS_LEFTX, {kStickPush, kStickRelease - 1, 20000},
         {PadAction::Right, PadAction::Right}},
        {"eased off but not back to rest: one", SDL_CONTROLLER_AXIS_LEFTX, {20000, kStickRelease, 20000},
         {PadAction::Right}},
        {"across to the other side", SDL_CONTROLLER_AXIS_LEFTX, {20000, -20000, -32768}, {PadAction::Right, PadAction::Left}},
        {"up and down", SDL_CONTROLLER_AXIS_LEFTY, {-20000, 0, 20000}, {PadAction::Up, PadAction::Down}},
        {"the right stick and the triggers move nothing", SDL_CONTROLLER_AXIS_RIGHTX, {30000, -30000}, {}},
        {"the triggers", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, {30000}, {}},
    };
    for (const Case& c : cases) {
        std::vector<PadAction> got;
        // Reads after each value, so the events of one position are taken before the next is set.
        for (Sint16 v : c.values) {
            pad->stick(c.axis, v);
            for (PadAction a : read()) got.push_back(a);
        }
        // Back to the centre, so that the next case starts from rest. What this yields joins the
        // list as well: letting go must not count as a move.
        pad->stick(c.axis, 0);
        for (PadAction a : read()) got.push_back(a);
        EXPECT_EQ(got, c.meant) << c.what;
    }
}

// Unknown and None differ: Unknown is a pad that is plugged in but whose button names can't be
// told, None is no pad at all.
TEST_F(PadReading, KindsOfPadsAsTheyNameTheirButtons) {
    const std::vector<std::pair<SDL_GameControllerType, PadKind>> cases{
        {SDL_CONTROLLER_TYPE_UNKNOWN, PadKind::Unknown},
        {SDL_CONTROLLER_TYPE_VIRTUAL, PadKind::Unknown},
        {SDL_CONTROLLER_TYPE_XBOX360, PadKind::Xbox360},
        {SDL_CONTROLLER_TYPE_XBOXONE, PadKind::XboxOne},
        {SDL_CONTROLLER_TYPE_PS3, PadKind::PlayStation3},
        {SDL_CONTROLLER_TYPE_PS4, PadKind::PlayStation},
        {SDL_CONTROLLER_TYPE_PS5, PadKind::PlayStation},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, PadKind::Nintendo},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, PadKind::Nintendo},
        {SDL_CONTROLLER_TYPE_GOOGLE_STADIA, PadKind::Xbox360},
    };
    for (const auto& [type, kind] : cases) EXPECT_EQ(pad_kind_of(type), kind) << type;
    EXPECT_EQ(pad_kind(), PadKind::Unknown) << "a virtual pad of no vendor";
    // Pulling out does not by itself close the pad for the game. The read that follows passes the
    // removal to read_pad, and only after it are the count and the kind checked.
    pad->pull_out();
    EXPECT_TRUE(read().empty());
    EXPECT_EQ(open_pads(), 0);
    EXPECT_EQ(pad_kind(), PadKind::None);
}

// ---------------------------------------------------------------- in the game

TEST(PadStart, TheRunningGameTakesAPadPluggedInAndLooksForPadsOnlyAfterItsFirstFrame) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "no time spent on pads before the first frame";
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // no window has the keyboard here
    std::optional<VirtualPad> pad;
    // The hook stands in for the clock and calls `each` at every pause of the running game, which
    // lets the test act from inside run_game.
    test::PauseHook hook(seams.clock);
    use_clock(&hook);
    // These starting values match neither expectation below, so a script that never got to its
    // second or third pause fails the test.
    Screen* after_start = nullptr;
    int pads_then = -1;
    // One step per pause, because the game needs a pass in between to take what the step before
    // queued: plug in at pause 1, count the pads and press Start at 2, note the open pane and ask
    // to quit at 3. Without the quit, run_game would not return.
    hook.each = [&](int) {
        if (hook.pauses == 1) {
            pad.emplace();
        } else if (hook.pauses == 2) {
            pads_then = open_pads();
            pad->press(SDL_CONTROLLER_BUTTON_START);
        } else if (hook.pauses == 3) {
            after_start = m.game->pane();
            test::push_quit();
        }
    };
    EXPECT_EQ(run_game(m), 0);
    // The hook is a local of this test, so the clock goes back to the seams' own before the hook
    // is destroyed.
    use_clock(&seams.clock);
    EXPECT_EQ(pads_then, 1) << "plugged in while playing: taken";
    EXPECT_EQ(after_start, m.game->apps->settings_screen.get()) << "and its Start opened the settings";
    pad.reset();
}

// A new game with a pad plugged in while it runs, on the menu.
class PadPlay : public ::testing::Test {
protected:
    // The order matters. The first pass is the game's first frame, before which it does not look
    // for pads. The second runs with pads started but none plugged in, so the count must be 0. The
    // third takes the arrival. Holding back the audience keeps its ticks out of the exact quibbet
    // counts the tests compare.
    void SetUp() override {
        m.game->last_audience_step = 1e18;  // no audience tick
        run_pass(m);
        test::start_test_pads();
        run_pass(m);
        EXPECT_EQ(open_pads(), 0);
        pad.emplace();
        run_pass(m);
        ASSERT_EQ(open_pads(), 1) << "taken while playing, without a restart";
    }
    void TearDown() override { pad.reset(); }

    // Gives the focus as a name, so that failures read well and two games can be compared. It asks
    // the screen whose turn it is, and "(none)" stands for no focused area.
    std::string focused() {
        const auto area = m.focus.focused(*m.screens.turn_screen());
        return area ? area->name : "(none)";
    }
    // Tab until the focus is on `name`.
    void focus_on(const std::string& name) {
        // The bound of 40 Tabs turns a name that is not on the screen into a failure instead of an
        // endless loop. ASSERT_EQ leaves just this helper, so the calling test still runs on after
        // such a failure.
        for (int k = 0; k < 40 && focused() != name; ++k) {
            test::push_key(SDLK_TAB);
            m.take_events();
        }
        ASSERT_EQ(focused(), name);
    }
    Screen* pane() { return m.game->pane(); }

    // The order of these members is the order of building: the seams and the game's directory are
    // in place before Main, and go away after it.
    test::Seams seams;
    test::GameDir dir;
    Main m;
    std::optional<VirtualPad> pad;
};

TEST_F(PadPlay, DPadAndStickMoveTheFocusAsTheArrowsDo) {
    // The same way through the menu by arrows in a second game.
    test::Seams key_seams;
    test::GameDir key_dir;
    Main keys;
    run_pass(keys);
    // One move told twice: the arrow for the second game, and the pad input that should do the
    // same in the first.
    struct Step {
        SDL_Keycode arrow;
        std::function<void(VirtualPad&)> by_pad;
    };
    const auto dpad = [](SDL_GameControllerButton b) { return [b](VirtualPad& p) { p.press(b); }; };
    // Pushes and lets go within one step. Left at 32767, the stick would still count as pushed,
    // and a later push to the same side would move nothing.
    const auto stick = [](SDL_GameControllerAxis axis, Sint16 v) {
        return [axis, v](VirtualPad& p) {
            p.stick(axis, v);
            p.stick(axis, 0);
        };
    };
    const std::vector<Step> steps{
        {SDLK_DOWN, dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN)},  // the first press shows the ring
        {SDLK_RIGHT, dpad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
        {SDLK_RIGHT, stick(SDL_CONTROLLER_AXIS_LEFTX, 32767)},
        {SDLK_UP, dpad(SDL_CONTROLLER_BUTTON_DPAD_UP)},
        {SDLK_DOWN, stick(SDL_CONTROLLER_AXIS_LEFTY, 30000)},
        {SDLK_LEFT, stick(SDL_CONTROLLER_AXIS_LEFTX, -30000)},
        {SDLK_UP, stick(SDL_CONTROLLER_AXIS_LEFTY, -32768)},
        {SDLK_LEFT, dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
    };
    std::vector<std::string> by_pad, by_keys;
    // SDL has one event queue, shared by both games. Each input is therefore followed at once by a
    // pass of the game it is meant for, or the other game would take it.
    for (const Step& step : steps) {
        step.by_pad(*pad);
        run_pass(m);
        by_pad.push_back(focused());
        test::push_key(step.arrow);
        run_pass(keys);
        const auto area = keys.focus.focused(*keys.screens.turn_screen());
        by_keys.push_back(area ? area->name : "(none)");
    }
    EXPECT_EQ(by_pad, by_keys);
    // Two lists of nothing but "(none)" would be equal as well, so this makes sure that the focus
    // really appeared.
    EXPECT_NE(by_pad.front(), "(none)");
    EXPECT_TRUE(m.focus.shown());
    EXPECT_TRUE(pointer_hidden()) << "the pad hides the pointer, as keys do";
    test::push_mouse_motion();
    run_pass(m);
    EXPECT_FALSE(m.focus.shown()) << "the mouse moving hides the ring";
    EXPECT_FALSE(pointer_hidden());
}

// The first press meets a hidden focus and is spent on showing the ring. Only after focus_on has
// reached the quibbet does holding A click it, and then once, however many passes the button stays
// down.
TEST_F(PadPlay, AHeldDownActsOnceAndOnlyOnAShownFocus) {
    const Num per_click(m.progress.quibbets_per_click);
    pad->press(SDL_CONTROLLER_BUTTON_A);
    run_pass(m);
    EXPECT_TRUE(m.focus.shown()) << "the first press shows the ring";
    EXPECT_EQ(m.progress.quibbets, Num(0)) << "and acts on nothing";
    focus_on("quibbet");
    pad->hold(SDL_CONTROLLER_BUTTON_A);
    for (int k = 0; k < 4; ++k) run_pass(m);
    pad->release(SDL_CONTROLLER_BUTTON_A);
    run_pass(m);
    EXPECT_EQ(m.progress.quibbets, per_click) << "one click for the press held over four passes";
    // The whole list is compared, so this also shows that the first press and the Tabs made no
    // sound.
    EXPECT_EQ(seams.sounds.played, std::vector<Sound>{Sound::Click});
}

TEST_F(PadPlay, StartOpensTheSettingsFromTheMenuOnly) {
    pad->press(SDL_CONTROLLER_BUTTON_START);
    run_pass(m);
    EXPECT_EQ(pane(), m.game->apps->settings_screen.get()) << "at once, the ring hidden or not";
    pad->press(SDL_CONTROLLER_BUTTON_START);
    run_pass(m);
    EXPECT_EQ(pane(), m.game->apps->settings_screen.get()) << "no gear on the settings: Start does nothing";
    test::close_pane(*m.game);
    DoZizeApp& channel = *m.game->apps->channel;
    channel.progress->apps_open_this_run.push_back(channel.app_name);
    test::open_in_pane(*m.game, channel);
    pad->press(SDL_CONTROLLER_BUTTON_START);
    run_pass(m);
    EXPECT_EQ(pane(), &channel) << "an open app has no gear either";
}

// Select is SDL's BACK button. It means Quit here, while the Back action belongs to B.
TEST_F(PadPlay, SelectSavesAndQuitsFromTheMenuOnly) {
    DoZizeApp& channel = *m.game->apps->channel;
    channel.progress->apps_open_this_run.push_back(channel.app_name);
    test::open_in_pane(*m.game, channel);
    // A recognisable amount, looked for in the saved file at the end.
    m.progress.quibbets = 42;
    pad->press(SDL_CONTROLLER_BUTTON_BACK);
    run_pass(m);
    // exit_status stays empty for as long as the game is to go on; a value in it ends the game.
    EXPECT_FALSE(m.exit_status) << "an open app: as F11 there, nothing";
    test::close_pane(*m.game);
    run_pass(m);
    pad->press(SDL_CONTROLLER_BUTTON_BACK);
    run_pass(m);
    ASSERT_TRUE(m.exit_status) << "the menu: saved and ended, as F11 does";
    EXPECT_EQ(*m.exit_status, 0);
    // 42 and the passes' income since.
    EXPECT_EQ(dir.read("data/users/user.json").substr(0, 3), "[42") << dir.read("data/users/user.json");
}

TEST_F(PadPlay, AOnTheFieldBringsTheOnscreenKeyboardAndBPutsItAwayBackToTheField) {
    DoZizeApp& channel = test::open_posting_form(m);
    ASSERT_TRUE(channel.posting);
    focus_on("text");
    pad->press(SDL_CONTROLLER_BUTTON_A);
    run_pass(m);
    ASSERT_TRUE(channel.keyboard_shown());
    EXPECT_EQ(focused(), channel.keyboard->first_key()) << "the focus starts on the keyboard";
    pad->press(SDL_CONTROLLER_BUTTON_B);
    run_pass(m);
    EXPECT_FALSE(channel.keyboard_shown());
    EXPECT_EQ(focused(), "text") << "as with Escape";
    // B took away one layer, the keyboard. The app beneath it stays open.
    EXPECT_TRUE(channel.is_open());
}

// Each place is visited twice, once left by B and once by Escape, and both must end on the same
// pane. A null `after` means that no pane is left open and the menu shows.
TEST_F(PadPlay, BGoesBackAsEscapeDoes) {
    Apps& apps = *m.game->apps;
    SettingsScreen& settings = *apps.settings_screen;
    struct Case {
        const char* where;
        std::function<void()> bring;
        Screen* after;
    };
    // Makes the step that opens an app. It keeps a reference to the app, which the fixture's Main
    // owns for the whole test.
    const auto app = [this](App& a) {
        return [this, &a] {
            a.progress->apps_open_this_run.push_back(a.app_name);
            test::open_in_pane(*m.game, a);
        };
    };
    const std::vector<Case> cases{
        {"the channel", app(*apps.channel), nullptr},
        {"the booster", app(*apps.booster), nullptr},
        {"the settings", app(settings), nullptr},
        {"the Controls view",
         [&] {
             // The Controls view lies inside the settings, so going back from it leads to the
             // settings and not all the way to the menu.
             test::open_in_pane(*m.game, settings);
             m.game->shell->show(*settings.controls->view);
         },
         &settings},
        // The market answers no Escape: its back arrow leaves it.
        {"the market", app(*apps.stocks), apps.stocks.get()},
        {"the menu", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool by_pad : {true, false}) {
            // Rows such as the market leave a pane open, so each round first goes back to the bare
            // menu.
            test::close_pane(*m.game);
            c.bring();
            run_pass(m);
            if (by_pad) pad->press(SDL_CONTROLLER_BUTTON_B);
            else test::push_key(SDLK_ESCAPE);
            run_pass(m);
            EXPECT_EQ(pane(), c.after) << c.where << (by_pad ? ", by B" : ", by Escape");
            EXPECT_EQ(m.screens.turn_screen(), m.game.get()) << c.where;
            EXPECT_FALSE(m.exit_status) << c.where;
        }
    }
}

TEST_F(PadPlay, BAndEscapeCloseAStocksChart) {
    m.progress.quibbets = 5000;
    StockApp& market = *m.game->apps->stocks;
    market.progress->apps_open_this_run.push_back(market.app_name);
    test::open_in_pane(*m.game, market);
    run_pass(m);
    // The stock's name is also the name of its area on the screen, which point_of looks up for the
    // click.
    const std::string stock = market.stocks.front()->name;
    for (const bool by_pad : {true, false}) {
        test::push_click(m.window, test::point_of(m, stock));
        // The chart takes the turn from the game itself, unlike the apps in the pane, so the test
        // goes turn by turn and looks at the type of the screen whose turn it is. Five turns are
        // the limit, so a chart that never opens fails the assertion below instead of hanging.
        for (int k = 0; k < 5 && !dynamic_cast<ChartScreen*>(m.screens.turn_screen()); ++k) run_turn(m);
        ASSERT_TRUE(dynamic_cast<ChartScreen*>(m.screens.turn_screen())) << "the chart opened";
        run_turn(m);  // its first frame
        ASSERT_TRUE(dynamic_cast<ChartScreen*>(m.screens.turn_screen()));
        if (by_pad) pad->press(SDL_CONTROLLER_BUTTON_B);
        else test::push_key(SDLK_ESCAPE);
        for (int k = 0; k < 5 && m.screens.turn_screen() != m.game.get(); ++k) run_turn(m);
        // A chart still open would hold every later pass.
        ASSERT_EQ(m.screens.turn_screen(), m.game.get()) << (by_pad ? "B" : "Escape") << " closes the chart";
        EXPECT_EQ(pane(), &market) << "back in the market";
        EXPECT_FALSE(m.exit_status);
        run_pass(m);
    }
}

TEST_F(PadPlay, APadPulledOutWhilePlayingIsLetGoAndTheKeysGoOn) {
    pad->press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    run_pass(m);
    ASSERT_TRUE(m.focus.shown());
    pad->pull_out();
    run_pass(m);
    EXPECT_EQ(open_pads(), 0);
    EXPECT_EQ(pad_kind(), PadKind::None);
    // Hides the ring the pad had brought up, so that its return below can only be the Tab's doing.
    m.focus.hide();
    test::push_key(SDLK_TAB);
    run_pass(m);
    EXPECT_TRUE(m.focus.shown()) << "the keys still move the focus";
    focus_on("quibbet");
    test::push_key(SDLK_RETURN);
    run_pass(m);
    EXPECT_EQ(m.progress.quibbets, Num(m.progress.quibbets_per_click));
    // Plugged in again: taken again.
    pad.emplace();
    run_pass(m);
    EXPECT_EQ(open_pads(), 1);
    pad->press(SDL_CONTROLLER_BUTTON_START);
    run_pass(m);
    EXPECT_EQ(pane(), m.game->apps->settings_screen.get());
    EXPECT_FALSE(m.exit_status);
}

}  // namespace
}  // namespace qc
