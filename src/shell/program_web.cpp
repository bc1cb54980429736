// Quibbet Clicker in the browser: the page's host of the game's turns. The page's animation
// frame calls in, and a turn runs only once the time it asked for has come; nothing waits, so
// the browser keeps its own turn between frames. The game ends in the page as it ends on the
// desktop (F11, the window's close): its saves are written and the page says so.
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "model/save_rules.h"
#include "platform/saves.h"
#include "shell/main.h"
#include "shell/start.h"

namespace {

// What the page holds while the game runs: main() has returned by then.
struct Page {
    std::unique_ptr<qc::FolderLock> lock;
    std::unique_ptr<qc::Main> game;
    double wake = 0;
};
Page page;

// The page's words once the game is over, shown over the canvas (web/index.html).
constexpr const char* kEndedSaved = "Saved. Reload the page to play again.";
constexpr const char* kEndedUnsaved = "The game ended, but not everything could be saved. Reload the page to play again.";

EM_JS(void, qc_show_ended, (const char* text), {
    if (Module.qcEnded) Module.qcEnded(UTF8ToString(text));
});

void end_page(const char* text) {
    emscripten_cancel_main_loop();
    page.game.reset();
    page.lock.reset();
    qc_show_ended(text);
}

// One animation frame: the turn, once it is due.
void frame() {
    try {
        const double now = qc::clock().now();
        if (qc::ms_until(page.wake, now) <= 0) page.wake = page.game->turn(now);
        if (page.game->exit_status) end_page(*page.game->exit_status == 0 ? kEndedSaved : kEndedUnsaved);
    } catch (const qc::GameError& e) {
        // Whatever broke, the player's progress in memory is still sound: keep it.
        page.game->progress.save();
        page.game.reset();
        qc::show_fatal_error(e.what());
        end_page(kEndedUnsaved);
    }
}

}  // namespace

// The page calls this when it is hidden or left (web/pre.js), before it copies data/ to
// IndexedDB: the same save as the one every minute, so that a closed tab loses nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void qc_save_now() {
    if (page.game && !page.game->exit_status && page.game->progress.game_running) page.game->save_progress();
}

int main() {
    try {
        qc::start_video();
    } catch (const qc::GameError& e) {
        qc::show_fatal_error(e.what());
        return 1;
    }
    page.lock = std::make_unique<qc::FolderLock>();
    if (!qc::folder_ours(*page.lock)) return 1;
    qc::Recovery recovery = qc::save_recovery();
    page.game = qc::start_game(recovery);
    if (!page.game) return 1;
    if (!recovery.notice.empty()) page.game->display_error(recovery.notice);
    try {
        page.game->start();
    } catch (const qc::GameError& e) {
        page.game.reset();
        qc::show_fatal_error(e.what());
        return 1;
    }
    // The animation frame's pace; main() returns and the page keeps the game.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
