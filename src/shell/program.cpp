// Quibbet Clicker: the program creates the game shell and runs it.
#include <SDL.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "model/save_rules.h"
#include "platform/saves.h"
#include "shell/desktop_host.h"
#include "shell/start.h"

namespace {

// The launcher's own failures (a game folder it cannot make or write), in
// a window for a player who started the game from a menu and has no
// terminal. The launcher printed the text already; it is one argument,
// shown as it is, and nothing in the working directory is touched.
bool launcher_error(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--show-error") return false;
    qc::show_fatal_error(argv[2], false);
    return true;
}

// A display first, before any file is touched: without one the game
// would run unseen, holding the folder's lock. The session of the game
// takes this start of SDL's video over.
bool display_opened() {
    try {
        qc::start_video();
        return true;
    } catch (const qc::GameError& e) {
        std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return false;
    }
}

int play(std::unique_ptr<qc::Main> game, const qc::Recovery& recovery) {
    // What a restored copy lost (a video whose picture is gone) is shown in the game too.
    if (!recovery.notice.empty()) game->display_error(recovery.notice);
    try {
#ifdef QC_SAVE_EVERY_MS
        // A build for the tests only: the saves between exits come sooner.
        game->save_every_ms = QC_SAVE_EVERY_MS;
#endif
        return qc::run_game(*game);
    } catch (const qc::GameError& e) {
        game.reset();
        qc::show_fatal_error(e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are decoded at their raster's size (tens of MB at 4x) and freed
    // once scaled; glibc would raise its mmap threshold past such a block and
    // keep later ones on the heap, where freed memory stays resident. A fixed
    // threshold gives every large block back when freed (20 MB less at 2x).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (launcher_error(argc, argv)) return 0;
    if (!display_opened()) return 1;
    const qc::FolderLock lock;
    if (!qc::folder_ours(lock)) return 1;
    qc::Recovery recovery = qc::save_recovery();
    std::unique_ptr<qc::Main> game = qc::start_game(recovery);
    if (!game) return 1;
    return play(std::move(game), recovery);
}
