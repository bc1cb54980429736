#pragma once
// The program shell: start-up, the window, the one loop that runs the stack
// of screens, exit, and the sink through which a problem reaches the player.
#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl_session.h"
#include "platform/system.h"
#include "platform/window.h"
#include "screens/focus.h"
#include "screens/game.h"
#include "screens/round_end.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "screens/victory_screen.h"
#include "shell/screen_stack.h"
#include "shell/window_closer.h"
#include "view/effects.h"

namespace qc {

// Between exits the game saves every minute of play, so that a crash, a kill
// or a power cut loses at most about that much. Play is the time the main
// screen's passes take, each counted at most kLongestPassMs: a chart,
// a machine asleep or a clock set back earn nothing and count as a short pass.
inline constexpr long long kSaveEveryMs = 60000;
inline constexpr long long kLongestPassMs = 1000;

// Whole milliseconds from `now` until `wake`, as the loop counts its waits:
// a time within half a millisecond is due.
inline int ms_until(double wake, double now) { return static_cast<int>(std::lround((wake - now) * 1000)); }

struct Main final : Shell, ErrorSink {
    Main();
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The game on screen: its first frame, then the sound and the pads.
    void start();
    // One call of the loop, which returns at once: as much of the top
    // screen's turn as is due at `now` (its events, the wait before its
    // frame with the effect frames, its step, its frame, the pause after
    // it). Returns when it wants to be called next; a host calls it again
    // then (the desktop's sleeps until then, a page's animation frame comes).
    double turn(double now);
    // The turns finished so far: a host that runs whole turns counts them.
    long long turns_finished = 0;
    // The parts of a turn of the screen whose turn it is: its events; the wait before its
    // frame, begun (false: it has none), then gone on with at `now`: the
    // time it goes on at, or none once it is over and what it brings was had.
    void take_events();
    bool begin_wait();
    std::optional<double> wait_on(double now);
    // Its frame; in a debug build, checked to leave the game as it was.
    bool draw_frame(Screen& top);
#ifndef NDEBUG
    // What the game holds that a frame must leave alone: the statistics, the
    // bought apps, the stocks, the videos, the keywords and the screens shown.
    // Only the debug build's check needs it.
    std::string model_state() const;
#endif

    void request_exit(Ending ending = Ending::Save) override;
    void open(std::unique_ptr<Screen> screen) override;
    void show(Screen& screen) override;
    void close(Screen& screen) override;
    Screen* right_pane_screen() const override;
    // The status the game ended with, once it ended.
    std::optional<int> exit_status;
    // What `exit` saves: the statistics, the bought apps and the videos,
    // every app's own state (App::save_state: the stock histories and keywords
    // whose last write the disk refused), and the preferences when a change
    // of them is not on disk yet.
    // Returns whether every file was written.
    bool save_progress() override;
    void rebuild_from_folder(std::string notice) override;
    void display_error(const std::string& message) override;

    // A problem the player should see (a save that failed): on stderr and as
    // the main screen's red message; while exiting, gathered for a message box.
    void report(const std::string& message) override;

    SdlSession session;
    // Declared in teardown order: the screens' widgets (fonts, pictures) go
    // before the window, and the window before SDL itself.
    std::unique_ptr<SDL_Window, WindowCloser> window_owner;
    std::unique_ptr<Game> game;
    std::unique_ptr<RoundEnd> round_end;
    std::unique_ptr<VictoryScreen> victory;
    ScreenStack screens;
    // The keyboard's and the pad's way over the click areas of the screen whose turn it is.
    Focus focus;

    bool exiting = false;
    std::vector<std::string> exit_errors;

    // Play since the last save, and the clock at the end of the last pass.
    long long play_ms = 0;
    long long save_every_ms = kSaveEveryMs;
    double last_pass_end = 0;

private:
    void open_window();
    // The round is over: the round end, or the victory, over the main screen.
    void begin_round_end();
    // The turn's pushes and pops, then the end when it was asked for.
    void settle_turn();
    // A turn's start (the round end when due, the events, the wait begun)
    // and its end (the step, the frame shown, the pause asked for, the stack settled).
    void start_turn();
    void finish_turn();
    void show_turn_frame(Screen& top);
    // The effects that are over go, then one effect frame drawn (checked in a
    // debug build to leave the game as it was) and shown.
    void show_effect_frame(Screen& top, double now);
    // The focus ring on the frame's showing, and the pointer hidden, while keys or a pad are in use.
    void show_focus(Screen& top);
    void finish_exit();
    // An import's rebuild, asked for during the turn and made after it.
    void rebuild_game();
    std::optional<std::string> rebuild_notice_;
    std::optional<Ending> ending_;
    // When the loop is to be called again, and where the turn stands: in the
    // wait before the frame (until wait_end_), in slices of effect frames,
    // over a kept copy of the frame.
    double wake_ = 0, wait_end_ = 0;
    bool waiting_ = false, slicing_ = false, effects_kept_ = false;
    // The frame a screen drew, kept over a wait with effects and put back
    // after it. Held from one such wait to the next while effects run, so
    // that each pass copies into the same pixels instead of making (and
    // faulting in) a new whole-frame copy; dropped once they stop. When the
    // screen kept the same frame itself, the two hold one copy.
    KeptFrame effects_drawn_;
    // The window's size, place and state go to the preferences (saved by the
    // exit), for the next start.
    void remember_window(const WindowPlacement& now);
    void count_play_and_save();
    void restart_play_count();
};

// A message box over the running display (none under the dummy driver).
void show_error_box(const std::string& message);

// Shows a failure the game cannot go on from: on stderr (unless the caller
// has printed it already), and in a message box when a display can be opened.
void show_fatal_error(const std::string& message, bool on_stderr = true);

}  // namespace qc
