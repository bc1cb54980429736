#pragma once
// The program shell: start-up, the window, the main loop, the round end and exit.
#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "view/box_gui.h"
#include "platform/platform.h"
#include "model/settings.h"

namespace qc {

struct Game;

// Thrown by `exit` and caught by `run`: ending the program unwinds every
// screen loop instead of killing the process, so tests can watch it happen.
struct ExitRequest {
    int status = 0;
};

struct Main {
    Main();
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The main loop; returns the process's exit status once `exit` was called.
    int run();
    // One pass of the main loop: input, the 100 ms wait with passive income, a frame.
    void pass();
    [[noreturn]] void exit();

    // Round end (the 110th feeding).
    void end_screen();
    void check_end_events();
    void golden_end();

    // A problem the player should see (a save that failed): on stderr and as
    // the main screen's red message.
    void report_error(const std::string& message);

    SdlSession session;
    Settings stgs;
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;
    std::array<int, 4> app_area{};      // left, top, right, bottom
    std::array<int, 4> quibbet_area{};  // x, y, width, height
    std::unique_ptr<Game> game;
    bool end_screen_running = false;
    bool golden_run = false;

    std::unique_ptr<ImageBox> next_btn;
    std::unique_ptr<TextBox> skip_btn;
    int i = 0;
    std::vector<std::string> txts;
    std::vector<std::unique_ptr<TextBox>> txt_boxes;

    // The golden victory screen's widgets, made each time it opens.
    std::unique_ptr<TextBox> golden_txt;
    std::unique_ptr<ImageBox> gold_quibbet;

    void present();
    void pace_still_screen();

    // Set while `exit` saves: failures are gathered for the message box that
    // replaces the closed window's red message.
    bool exiting = false;
    std::vector<std::string> exit_errors;

private:
    void open_window();
    void build_end_widgets();
    void compose_golden_texts();
    void finish_sequence();
};

// Replaces a save file; a failure leaves the old file, is shown to the player
// (on stderr alone while there is no game screen) and returns false.
bool save_file(Main* m, const std::string& path, std::string_view text, bool durable = true);

// A message box over the running display (none under the dummy driver).
void show_error_box(const std::string& message);

// Shows a failure the game cannot go on from: on stderr, and in a message box
// when a display can be opened.
void show_fatal_error(const std::string& message);

}  // namespace qc
