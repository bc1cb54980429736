// The browser: the page mounted IndexedDB (IDBFS) at the game's data/ folder before the game
// started; each written file starts a copy of the folder back to IndexedDB. The page's own
// script coalesces them (one copy under way at a time, one more queued) and copies again when the
// page is hidden or left.
#include <emscripten.h>
#include <sys/stat.h>

#include "platform/storage.h"

namespace qc {

namespace {

// Emscripten starts its process with the umask 0777, so that a file the game makes anew (a fresh
// start of a damaged save) could never be read again. The desktop's game inherits the player's
// umask (022 as a rule); the page's game takes that one, before main() makes any file.
constexpr mode_t kPageUmask = 022;
const bool umask_set = (::umask(kPageUmask), true);

}  // namespace

void keep_written(const std::string&) {
    EM_ASM({
        if (Module.qcKeepData) Module.qcKeepData();
    });
}

}  // namespace qc
