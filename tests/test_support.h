#pragma once
// Shared fixtures: a throw-away game folder, a fake clock, a scripted random
// source and real SDL events pushed into the queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_folder.h"
#include "platform/saves.h"
#include "platform/system.h"
#include "platform/sound.h"

namespace qc {
struct DoZizeApp;
struct Game;
struct Main;
struct Screen;
}  // namespace qc

namespace qc::test {

using GameDir = GameFolder;
struct FakeClock final : Clock {
    double t = 1'800'000'000.0;
    int day = 13;
    double now() override { return t; }
    int day_of_month() override { return day; }
    void sleep_ms(int ms) override { t += ms / 1000.0; }
};

// The fake clock, with a look at every pause: the main loop pauses once a
// pass (in slices while effects run) and the round-end screens once a frame,
// so `each` sees every frame shown, and `then` acts once after the `at`-th pause.
struct PauseHook final : Clock {
    explicit PauseHook(FakeClock& c) : base(c) {}
    double now() override { return base.now(); }
    int day_of_month() override { return base.day_of_month(); }
    void sleep_ms(int ms) override {
        base.sleep_ms(ms);
        ++pauses;
        if (each) each(ms);
        if (pauses == at && then) std::exchange(then, nullptr)();
    }
    FakeClock& base;
    int pauses = 0;
    int at = 1;
    std::function<void()> then;
    std::function<void(int ms)> each;
};

// Returns scripted whole numbers (clamped into the asked range is a test bug,
// so it fails instead) and reals; falls back to a seeded source when empty.
struct ScriptedRandom final : Random {
    std::deque<long long> wholes;
    std::deque<double> reals;
    SeededRandom fallback{12345};
    long long uniform(long long lo, long long hi) override;
    double real01() override;
};

// The sound output's seam: what the game asked for, with no device.
struct RecordedSounds final : SoundOutput {
    void open() override { ++opens; }
    void play(Sound s) override { played.push_back(s); }
    void set_volume(int percent) override { volume = percent; }
    bool has_device() const override { return device; }
    std::vector<Sound> played;
    bool device = true;  // false: as when opening the audio device failed
    int opens = 0;
    int volume = -1;
};

// Installs a fake clock, a seeded random source and a recording sound output
// for the test's lifetime.
struct Seams {
    Seams() { use_clock(&clock); use_random(&rng); use_sound_output(&sounds); }
    ~Seams() { use_clock(nullptr); use_random(nullptr); use_sound_output(nullptr); }
    FakeClock clock;
    ScriptedRandom rng;
    RecordedSounds sounds;
};

void push_click(SDL_Window* window, int x, int y, int button = 1);
// At a point of the layout, such as a place looked up by name (test::point_of).
inline void push_click(SDL_Window* window, SDL_Point p, int button = 1) { push_click(window, p.x, p.y, button); }
// `repeat` marks the key-downs (and their text) that SDL sends while a key is held.
void push_key(SDL_Keycode key, const std::string& text = "", bool repeat = false);
// A key pressed with modifier keys held (Shift+Tab, say).
void push_key_with(SDL_Keycode key, Uint16 mod);
void push_quit();
// The window system lost `window`'s picture and asks for it again.
void push_expose(SDL_Window* window);
void push_mouse_motion();

// Closes every chart window the moment it is shown, as a player would;
// `opened` counts them.
struct ChartCloser {
    explicit ChartCloser(SDL_Window* game);
    ~ChartCloser();
    ChartCloser(const ChartCloser&) = delete;
    ChartCloser& operator=(const ChartCloser&) = delete;
    Uint32 game_id;
    int opened = 0;
};

// The pads started as the game starts them once its first frame is shown,
// read even while no window has the keyboard (none has under the dummy
// driver, and SDL would drop every press).
void start_test_pads();

// A pad of SDL's virtual driver, plugged in for its lifetime or until
// `pull_out` (after start_test_pads, and gone before the game's SDL ends).
// A vendor and product make SDL take it for a pad of that kind; none: a
// pad of no known kind. SDL sees each change at its next pump (the game's
// next read of events).
struct VirtualPad {
    explicit VirtualPad(Uint16 vendor = 0, Uint16 product = 0);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    void hold(SDL_GameControllerButton button);
    void release(SDL_GameControllerButton button);
    // Down and up again, both seen by SDL: one press.
    void press(SDL_GameControllerButton button);
    void stick(SDL_GameControllerAxis axis, Sint16 value);
    void pull_out();
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
};

// A 32-bit surface's pixels, row by row, without the rows' padding.
std::vector<Uint32> pixels_of(SDL_Surface* s);

// Whether two 32-bit surfaces hold the same pixels inside `r`.
bool same_pixels(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& r);

// The colour of one pixel of a surface, as r, g, b.
std::array<int, 3> pixel(SDL_Surface* s, int x, int y);

// How a start of the real game in a forked child ended. The child has
// `seconds` to start: one that blocks is ended by the alarm, so a regression
// fails its test instead of hanging the suite.
struct StartOutcome {
    enum Kind { Error, Started, Killed, Other } kind = Other;
    std::string message;  // the start's error, or how the child ended
};
StartOutcome start_in_child(unsigned seconds = 20);

// A black 8-bit grey PNG of w x h pixels, as an encoder writes it: a few KB
// hold millions of pixels. Without `pixels`, the header alone (and the end).
std::string grey_png(unsigned long w, unsigned long h, bool pixels = true);

// The channel bought, opened as the menu opens it and its posting form shown,
// by a click on its "post" button.
DoZizeApp& open_posting_form(Main& main);

// `app` (or the settings) opened in the right pane, as the menu opens it.
void open_in_pane(Game& game, Screen& app);
// Closes the screen shown in the main screen's right pane, if one is.
void close_pane(Game& game);

// The message box of a damaged save answered with the button `answer`, and
// what it was asked, while it lives.
struct ChooserSeam {
    explicit ChooserSeam(int answer);
    ~ChooserSeam();
    ChooserSeam(const ChooserSeam&) = delete;
    ChooserSeam& operator=(const ChooserSeam&) = delete;
    std::vector<std::string> asked;
    std::vector<std::string> buttons;
};

// Starts the game as the program does, taking the way back `recovery` offers
// from a damaged save: "started", or the error the start ended with.
std::string start_with_recovery(Recovery& recovery);

// The round's last feeding played through a real click on the bear, with
// quibbets enough; after it the round end is due.
void play_last_feeding(Main& main);

}  // namespace qc::test
