#include "shell/start.h"

#include <cstdio>

namespace qc {

bool folder_ours(const FolderLock& lock) {
    if (lock.state() == FolderLock::State::Busy) {
        show_fatal_error(kAlreadyRunning);
        return false;
    }
    if (lock.state() == FolderLock::State::Unusable) {
        show_fatal_error(lock.problem());
        return false;
    }
    return true;
}

std::unique_ptr<Main> start_game(Recovery& recovery) {
    for (;;) {
        try {
            return std::make_unique<Main>();
        } catch (const GameError& e) {
            // A damaged save: the player may take its last good copy, or
            // start that file afresh when there is none.
            if (recovery.offer(e.what())) continue;
            // The player has just read the error in the box: it goes to stderr alone.
            if (recovery.quit) std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
            else show_fatal_error(e.what());
            return nullptr;
        }
    }
}

}  // namespace qc
