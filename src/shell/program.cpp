// Quibbet Clicker: the program creates the game shell and runs it.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "model/save_rules.h"
#include "platform/saves.h"
#include "shell/main.h"

int main(int, char**) {
    // Before anything is read or swept: a second game in the same folder
    // would overwrite the first one's saves, or have its own overwritten.
    const qc::FolderLock lock;
    if (lock.state() == qc::FolderLock::State::Busy) {
        qc::show_fatal_error(qc::kAlreadyRunning);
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
            return game->run();
        } catch (const qc::GameError& e) {
            game.reset();
            qc::show_fatal_error(e.what());
            return 1;
        }
    }
}
