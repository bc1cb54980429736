// Quibbet Clicker: the program creates the game shell and runs it.
#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "model/save_rules.h"
#include "platform/saves.h"
#include "shell/main.h"

int main(int argc, char** argv) {
    // Pictures are decoded at their raster's size (tens of MB at 4x) and freed
    // once scaled; glibc would raise its mmap threshold past such a block and
    // keep later ones on the heap, where freed memory stays resident. A fixed
    // threshold gives every large block back when freed (20 MB less at 2x).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The launcher's own failures (a game folder it cannot make or write), in
    // a window for a player who started the game from a menu and has no
    // terminal. The launcher printed the text already; it is one argument,
    // shown as it is, and nothing in the working directory is touched.
    if (argc == 3 && std::string_view(argv[1]) == "--show-error") {
        qc::show_fatal_error(argv[2], false);
        return 0;
    }
    // A display first, before any file is touched: without one the game
    // would run unseen, holding the folder's lock. The session of the game
    // below takes this start of SDL's video over.
    try {
        qc::start_video();
    } catch (const qc::GameError& e) {
        std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return 1;
    }
    // Before anything is read or swept: a second game in the same folder
    // would overwrite the first one's saves, or have its own overwritten.
    const qc::FolderLock lock;
    if (lock.state() == qc::FolderLock::State::Busy) {
        qc::show_fatal_error(qc::kAlreadyRunning);
        return 1;
    }
    if (lock.state() == qc::FolderLock::State::Unusable) {
        qc::show_fatal_error(lock.problem());
        return 1;
    }
    qc::Recovery recovery = qc::save_recovery();
    for (;;) {
        std::unique_ptr<qc::Main> game;
        try {
            game = std::make_unique<qc::Main>();
        } catch (const qc::GameError& e) {
            // A damaged save: the player may take its last good copy, or
            // start that file afresh when there is none.
            if (recovery.offer(e.what())) continue;
            // The player has just read the error in the box: it goes to stderr alone.
            if (recovery.quit) std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
            else qc::show_fatal_error(e.what());
            return 1;
        }
        // What a restored copy lost (a video whose picture is gone) is shown in the game too.
        if (!recovery.notice.empty()) game->display_error(recovery.notice);
        try {
#ifdef QC_SAVE_EVERY_MS
            // A build for the tests only: the saves between exits come sooner.
            game->save_every_ms = QC_SAVE_EVERY_MS;
#endif
            return game->run();
        } catch (const qc::GameError& e) {
            game.reset();
            qc::show_fatal_error(e.what());
            return 1;
        }
    }
}
