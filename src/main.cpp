/*
 * Runs the game from opening the window to leaving it. Construction makes the window, the game and
 * the end widgets in that order. run then repeats pass while stgs.game_running holds and goes to
 * end_screen once it drops. A round end either steps through ten texts and pays a bonus, or shows
 * the golden picture when the fifth golden quibbet is reached; both set game_running again so that
 * play resumes. Quitting travels up as a thrown ExitRequest, which run turns into the exit status.
 */
#include "main.h"

#include <SDL_image.h>

#include <cstdio>

#include "game.h"
#include "text.h"

namespace qc {

// stgs has to exist before the body runs, because open_window takes the window size from it.
Main::Main() : stgs(this) {
    open_window();
    const int w = stgs.screen_width, h = stgs.screen_height;
    app_area = {w / 3, 0, w, h};
    quibbet_area = {0, 0, app_area[0], w};
    game = std::make_unique<Game>(this);
    end_screen_running = false;
    golden_run = false;
    SDL_SetWindowTitle(window, "Quibbet Clicker");
    SurfacePtr icon(IMG_Load("images/icon.png"));
    if (!icon) throw GameError(std::string("images/icon.png: cannot be read as a picture (") + IMG_GetError() + ")");
    SDL_SetWindowIcon(window, icon.get());
    build_end_widgets();
    i = 0;
}

Main::~Main() {
    // Widgets hold fonts and pictures; they go before the window and SDL itself.
    golden_txt.reset();
    gold_quibbet.reset();
    txt_boxes.clear();
    skip_btn.reset();
    next_btn.reset();
    game.reset();
    // Quitting has already destroyed the window and set this to null, so the test prevents a
    // second destroy.
    if (window) SDL_DestroyWindow(window);
}

void Main::open_window() {
    window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, stgs.screen_width,
                              stgs.screen_height, 0);
    if (!window) throw GameError(std::string("cannot open the window: ") + SDL_GetError());
    // SDL owns this surface and frees it with the window. It is therefore not freed here, and
    // screen must be cleared whenever the window is destroyed.
    screen = SDL_GetWindowSurface(window);
    if (!screen) throw GameError(std::string("cannot draw in the window: ") + SDL_GetError());
}

void Main::present() { SDL_UpdateWindowSurface(window); }

int Main::run() {
    try {
        // Show the game as soon as it is built instead of an empty window
        // during the first pass's pause.
        game->update_screen();
        // The loop has no end of its own: it is left by an exception.
        for (;;) {
            while (stgs.game_running) pass();
            end_screen();
        }
    } catch (const ExitRequest& request) {
        return request.status;
    } catch (const GameError&) {
        // Whatever broke, the player's progress in memory is still sound: keep it.
        stgs.save_stats();
        throw;
    }
}

void Main::pass() {
    game->check_inputs();
    game->quibbets_ps();
    game->update_screen();
}

// Does not return: the throw at its end unwinds to the catch in run. Saving comes before the
// teardown because report_error can draw only while screen is set.
void Main::exit() {
    const bool saved = stgs.save_stats();
    stgs.game_running = false;
    end_screen_running = false;
    golden_run = false;
    SDL_DestroyWindow(window);
    window = nullptr;
    screen = nullptr;
    // A save that did not reach the disk is not a clean end.
    throw ExitRequest{saved ? 0 : 1};
}

void Main::report_error(const std::string& message) {
    std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    // Before the game is built, or once the window is gone, stderr alone gets the message.
    if (game && screen) game->display_error(message);
}

// ---------------------------------------------------------------- round end

void Main::build_end_widgets() {
    const int w = stgs.screen_width, h = stgs.screen_height;
    next_btn = std::make_unique<ImageBox>(this, "images/next_arrow.png", 86, 80, w / 2 - 43, h - 100);
    skip_btn = std::make_unique<TextBox>(this, "Skip", 0, 0, kBlack, Color{250, 250, 250}, w - 43, h - 110, 40, true,
                                         "right");
    txts = {"Well,",
            "Here we are.",
            "You won [part of] the game.",
            "You're probably wondering what will happen next...",
            "Unless you done this before.",
            "You get a GOLDEN QUIBBET!",
            "Golden quibbets are the real prize.",
            "",
            "",
            "Good luck!"};
    // Boxes are made in the order of txts, so an index means the same message in both. Entries 7
    // and 8 are still empty here, and compose_golden_texts can fill them only after this loop has
    // made their boxes.
    for (const auto& t : txts)
        txt_boxes.push_back(std::make_unique<TextBox>(this, t, 0, 0, kBlack, Color{255, 255, 255}, w / 2, h / 2, 40,
                                                      false, "center"));
    compose_golden_texts();
}

// Rewrites the two texts that depend on the count, so it runs again at a round end. With 2 golden
// quibbets held, next is 3 and the text promises 15000, which must match the sum finish_sequence
// pays.
void Main::compose_golden_texts() {
    const long long next = stgs.golden_quibbets + 1;
    txts[7] = "Get to 5 golden quibbets to REALLY win the game! (you have " + std::to_string(next) + ")";
    txts[8] = "For all your efforts, we'll award you " + std::to_string(next * 5000) + " quibbets.";
    txt_boxes[7]->prep_msg(txts[7]);
    txt_boxes[8]->prep_msg(txts[8]);
}

void Main::end_screen() {
    stgs.reset_stats();
    // The count does not yet include the one just won: with 4 held, 4 + 1 reaches 5 and the golden
    // ending replaces the texts.
    if (stgs.golden_quibbets + 1 >= 5) {
        golden_end();
        return;
    }
    compose_golden_texts();
    end_screen_running = true;
    while (end_screen_running) {
        check_end_events();
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        // Several clicks in one pass can move i by more than one, and a skip sets it to 100, so
        // the range is tested before i is used as an index.
        if (i < 10) {
            txt_boxes[static_cast<size_t>(i)]->draw_box();
        } else {
            finish_sequence();
            return;
        }
        next_btn->draw_image();
        skip_btn->draw_box();
        present();
    }
}

void Main::finish_sequence() {
    end_screen_running = false;
    stgs.game_running = true;
    // The bonus has to be worked out before the count goes up: from 2 held it pays 3 * 5000 =
    // 15000, then stores 3. The other order would pay 20000.
    stgs.quibbets += (stgs.golden_quibbets + 1) * 5000;
    stgs.golden_quibbets += 1;
    stgs.save_stats();
    i = 0;
}

void Main::check_end_events() {
    Event event;
    while (poll_event(event)) {
        if (event.kind == EventKind::Quit) {
            // Leaving during the sequence still pays out the finished round.
            finish_sequence();
            // This throws, so end_screen does not go on to draw on a window that is gone.
            exit();
        }
        if (event.kind == EventKind::MouseDown && event.button == 1) {
            const SDL_Point pos = mouse_position();
            if (rect_contains(next_btn->rect, pos)) i += 1;
            if (rect_contains(skip_btn->msg_image_rect, pos)) i = 100;
        }
    }
}

void Main::golden_end() {
    const int w = stgs.screen_width, h = stgs.screen_height;
    golden_txt = std::make_unique<TextBox>(this, "YOU WON!! (click quibbet to restart)", 0, 0, kBlack,
                                           Color{255, 255, 255}, w / 2, h / 2 - 200, 40, false, "center");
    gold_quibbet = std::make_unique<ImageBox>(this, "images/golden_quibbet.png", 450, 450, w / 2 - 225, h / 2 - 225);
    // Cleared and saved before the loop, so the count starts over whether the player restarts or
    // quits from here.
    stgs.golden_quibbets = 0;
    stgs.save_stats();
    golden_run = true;
    while (golden_run) {
        Event event;
        while (poll_event(event)) {
            if (event.kind == EventKind::Quit) {
                golden_run = false;
                SDL_DestroyWindow(window);
                window = nullptr;
                screen = nullptr;
                throw ExitRequest{0};  // saved on entry
            }
            if (event.kind == EventKind::MouseDown && event.button == 1 &&
                rect_contains(gold_quibbet->rect, mouse_position())) {
                golden_run = false;
                stgs.game_running = true;
                // Events that came with the winning click are dropped with it.
                SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
                return;
            }
        }
        gold_quibbet->draw_image();
        golden_txt->draw_box();
        present();
    }
}

// Turns a GameError from the write into a false result, so a failed save need not stop the game.
// With m null, as before there is a Main, the message goes to stderr.
bool save_file(Main* m, const std::string& path, std::string_view text, bool durable) {
    try {
        write_file_atomic(path, text, durable);
        return true;
    } catch (const GameError& e) {
        if (m) m->report_error(e.what());
        else std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return false;
    }
}

void show_fatal_error(const std::string& message) {
    std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str());
    // A player who started the game from a menu sees no terminal: show a box
    // too, wherever a real display can be had.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    // SDL gives null when no video driver is active, and a std::string cannot be built from null.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // The box is as wide as its longest line: short lines keep it on a small
    // screen (stderr above has the text unbroken).
    const std::string shown = wrap_text(message, 76);
    if (driver != "dummy" && driver != "offscreen" &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quibbet Clicker: error", shown.c_str(), nullptr) != 0)
        std::fprintf(stderr, "quibbet-clicker: cannot show the message box: %s\n", SDL_GetError());
    SDL_Quit();
}

}  // namespace qc
