#pragma once
// The program shell: start-up, the window, the one loop that runs the stack
// of screens, exit, and the sink through which a problem reaches the player.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl_session.h"
#include "platform/system.h"
#include "platform/window.h"
#include "screens/game.h"
#include "screens/round_end.h"
#include "screens/screen.h"
#include "screens/shell.h"

namespace qc {

// Between exits the game saves every minute of play, so that a crash, a kill
// or a power cut loses at most about that much. Play is the time the main
// screen's passes take, each counted at most kLongestPassMs: a chart,
// a machine asleep or a clock set back earn nothing and count as a short pass.
inline constexpr long long kSaveEveryMs = 60000;
inline constexpr long long kLongestPassMs = 1000;

// The screens on the stack, the top one running. Pushes and pops asked for
// during a turn take effect after it, so a screen never goes while it runs.
class ScreenStack {
public:
    // `screen` is owned elsewhere (the main screen, the round end) or, given
    // as `owned`, by the stack until it is popped.
    void push(Screen& screen, std::unique_ptr<Screen> owned = nullptr);
    void pop(Screen& screen);
    // Whether a push or a pop waits for the turn's end.
    bool changing() const { return !pushes_.empty() || !pops_.empty(); }
    // The pops, then the pushes; returns the screens popped that the stack did not own.
    std::vector<Screen*> settle();
    Screen* top() const { return entries_.empty() ? nullptr : entries_.back().screen; }
    // Drops every screen the stack owns, at once.
    void drop_owned();

private:
    struct Entry {
        Screen* screen;
        std::unique_ptr<Screen> owned;
    };
    std::vector<Entry> entries_, pushes_;
    std::vector<Screen*> pops_;
};

// Closes the game's window, and with it the frame drawn for it.
struct WindowCloser {
    SDL_Surface* frame = nullptr;
    void operator()(SDL_Window* w) const {
        close_frame(frame);
        forget_game_window(w);
        SDL_DestroyWindow(w);
    }
};

struct Main final : Shell, ErrorSink {
    Main();
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The one loop, until the game ends; returns the process's exit status.
    int run();
    // One pass of the main screen (input, the 100 ms wait with passive
    // income, a frame), with the screens it opened over its frame (a chart)
    // until that frame is shown; on any other screen, one turn.
    void pass();
    // One turn of the loop for the screen on top.
    void turn();
    // Turns until play runs again after the round end (or the game ended).
    void end_round();
    // The parts of a turn: the top screen's events, and the wait before its frame.
    void take_events();
    void wait_before_frame();

    // The middle of a place that takes a click, by its name: on the main
    // screen (the menu's too), in the open app, on the round end or the victory screen.
    SDL_Point point_of(std::string_view name);

    void request_exit(Ending ending = Ending::Save) override;
    void open(std::unique_ptr<Screen> screen) override;
    void close(Screen& screen) override;
    // The status the game ended with, once it ended.
    std::optional<int> exit_status;
    // What `exit` saves: the statistics, the bought apps and the videos,
    // every app's own state (App::save_state: the stock histories and keywords
    // whose last write the disk refused), and the preferences when a change
    // of them is not on disk yet.
    // Returns whether every file was written.
    bool save_progress();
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

    bool exiting = false;
    std::vector<std::string> exit_errors;

    // Play since the last save, and the clock at the end of the last pass.
    long long play_ms = 0;
    long long save_every_ms = kSaveEveryMs;
    double last_pass_end = 0;

private:
    void open_window();
    // Turns until `done` (or the game ended).
    void loop_until(const std::function<bool()>& done);
    // The round is over: the round end, or the victory, over the main screen.
    void begin_round_end();
    // The turn's pushes and pops, then the end when it was asked for.
    void settle_turn();
    void finish_exit();
    std::optional<Ending> ending_;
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
