// Quibbet Clicker: the program creates the game shell and runs it.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/saves.h"
#include "shell/main.h"

int main(int, char**) {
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
    qc::Recovery recovery;
    for (;;) {
        std::unique_ptr<qc::Main> game;
        try {
            game = std::make_unique<qc::Main>();
        } catch (const qc::GameError& e) {
            // A damaged save with a last good copy: the player may take the copy.
            if (recovery.offer(e.what())) continue;
            // The player has just read the error in the box: it goes to stderr alone.
            if (recovery.quit) std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
            else qc::show_fatal_error(e.what());
            return 1;
        }
        try {
            return game->run();
        } catch (const qc::GameError& e) {
            game.reset();
            qc::show_fatal_error(e.what());
            return 1;
        }
    }
}
