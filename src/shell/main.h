#pragma once
// The program shell: start-up, the window, the main loop, exit, and the
// sink through which a problem reaches the player.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_session.h"
#include "platform/system.h"
#include "screens/round_end.h"
#include "screens/shell.h"

namespace qc {

struct Game;

// Between exits the game saves every minute of play, so that a crash, a kill
// or a power cut loses at most about that much. Play is the time the main
// loop's passes take, each counted at most kLongestPassMs: the modal chart,
// a machine asleep or a clock set back earn nothing and count as a short pass.
inline constexpr long long kSaveEveryMs = 60000;
inline constexpr long long kLongestPassMs = 1000;

struct Main final : Shell, RoundEnd, ErrorSink {
    Main();
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The main loop; returns the process's exit status once `exit` was called.
    int run();
    // One pass of the main loop: input, the 100 ms wait with passive income, a frame.
    void pass();
    [[noreturn]] void exit() override;
    // What `exit` saves: the statistics, the bought apps and the videos, and
    // every app's own state (App::save_state: the stock histories and keywords
    // whose last write the disk refused).
    // Returns whether every file was written.
    bool save_progress();
    void display_error(const std::string& message) override;

    // A problem the player should see (a save that failed): on stderr and as
    // the main screen's red message; while exiting, gathered for a message box.
    void report(const std::string& message) override;

    SdlSession session;
    std::unique_ptr<Game> game;

    bool exiting = false;
    std::vector<std::string> exit_errors;

    // Play since the last save, and the clock at the end of the last pass.
    long long play_ms = 0;
    long long save_every_ms = kSaveEveryMs;
    double last_pass_end = 0;

private:
    void open_window();
    // The window's size, place and state go to the preferences, for the next start.
    void remember_window();
    void count_play_and_save();
    void restart_play_count();
};

// A message box over the running display (none under the dummy driver).
void show_error_box(const std::string& message);

// Shows a failure the game cannot go on from: on stderr (unless the caller
// has printed it already), and in a message box when a display can be opened.
void show_fatal_error(const std::string& message, bool on_stderr = true);

}  // namespace qc
