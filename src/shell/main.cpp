#include "shell/main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/sound.h"
#include "platform/utf8.h"
#include "platform/window.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "view/box_gui.h"

namespace qc {

Main::Main() : RoundEnd(this) {
    // Failures are told and shown per game: a new one starts with none known.
    forget_save_failures();
    open_window();
    const int w = settings.screen_width, h = settings.screen_height;
    app_area = {w / 3, 0, w, h};
    quibbet_area = {0, 0, app_area[0], w};
    game = std::make_unique<Game>(this);
    end_screen_running = false;
    golden_run = false;
    SDL_SetWindowTitle(window, "Quibbet Clicker");
    SurfacePtr icon = load_picture(picture_path("icon"));
    SDL_SetWindowIcon(window, icon.get());
    build_end_widgets();
    page = 0;
    restart_play_count();
    // Built whole: from now on a problem is shown on the main screen too.
    use_error_sink(this);
}

Main::~Main() {
    // Widgets hold fonts and pictures; they go before the window and SDL itself.
    golden_txt.reset();
    gold_quibbet.reset();
    txt_boxes.clear();
    skip_btn.reset();
    next_btn.reset();
    game.reset();
    close_frame(screen);
    forget_game_window(window);
    if (window) SDL_DestroyWindow(window);
    use_error_sink(nullptr);
}

void Main::open_window() {
    // Resizable; the frame of screen_width x screen_height is drawn on `screen`
    // and shown scaled to the window.
    window = open_game_window(prefs.window, settings.screen_width, settings.screen_height);
    if (!window) throw GameError(std::string("cannot open the window: ") + SDL_GetError());
    screen = open_frame(window, settings.screen_width, settings.screen_height);
    if (!screen) throw GameError(std::string("cannot draw in the window: ") + SDL_GetError());
}

int Main::run() {
    try {
        // Show the game as soon as it is built instead of an empty window
        // during the first pass's pause.
        game->update_screen();
        game->update_pointer();
        // The audio device only once the game is on screen: opening it can
        // take a while, and nothing the player sees waits for it.
        apply_sound(prefs);
        sound_output().open();
        for (;;) {
            while (settings.game_running) pass();
            game->stop_effects();
            end_screen();
            // The round end left every file on disk: a new minute begins.
            restart_play_count();
        }
    } catch (const ExitRequest& request) {
        return request.status;
    } catch (const GameError&) {
        // Whatever broke, the player's progress in memory is still sound: keep it.
        settings.save_stats();
        throw;
    }
}

void Main::pass() {
    game->check_inputs();
    game->wait_and_earn();
    game->update_screen();
    game->update_pointer();
    count_play_and_save();
}

void Main::restart_play_count() {
    play_ms = 0;
    last_pass_end = clock().now();
}

void Main::count_play_and_save() {
    const double now = clock().now();
    // Whole milliseconds: passes of 100 ms add up to the minute exactly.
    const double pass_ms = std::clamp((now - last_pass_end) * 1000.0, 0.0, static_cast<double>(kLongestPassMs));
    play_ms += std::llround(pass_ms);
    last_pass_end = now;
    // The pass that ends a round hands over to the round end, which saves.
    if (!settings.game_running || play_ms < save_every_ms) return;
    save_progress();
    play_ms = 0;
}

bool Main::save_progress() {
    bool saved = settings.save_stats();
    // Each app's own files: a stock history or a keyword pick the disk refused is still only in memory.
    if (game)
        for (App* app : game->apps->apps) saved = app->save_state() && saved;
    return saved;
}

void Main::exit() {
    exit_errors.clear();
    exiting = true;
    forget_save_failures();  // the message box lists every save that fails now
    const bool saved = save_progress();
    settings.game_running = false;
    end_screen_running = false;
    golden_run = false;
    remember_window();
    close_frame(screen);
    forget_game_window(window);
    SDL_DestroyWindow(window);
    window = nullptr;
    screen = nullptr;
    // A save that did not reach the disk is not a clean end, and the player,
    // whose window is gone, must hear of it.
    if (!saved) {
        std::string text = "Your progress could not be saved:";
        for (const auto& e : exit_errors) text += "\n" + e;
        show_error_box(text);
    }
    throw ExitRequest{saved ? 0 : 1};
}

void Main::remember_window() {
    const WindowPlacement now = game_window_placement();
    if (now == prefs.window || now.width <= 0) return;
    prefs.window = now;
    // Not a save of progress: a failure is told, and the exit goes on.
    prefs.save();
}

void Main::report(const std::string& message) {
    std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    if (exiting) exit_errors.push_back(message);
    else if (game && screen) game->display_error(message);
}

void Main::display_error(const std::string& message) {
    if (game) game->display_error(message);
}

void show_error_box(const std::string& message) { show_message_box("Quibbet Clicker: error", message); }

void show_fatal_error(const std::string& message, bool on_stderr) {
    if (on_stderr) std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    // A player who started the game from a menu sees no terminal: show a box
    // too, wherever a real display can be had. The box is as wide as its
    // longest line: short lines keep it on a small screen (stderr above has
    // the text unbroken).
    show_message_box("Quibbet Clicker: error", wrap_text(message, 76));
}

}  // namespace qc
