// The browser: the page mounted IndexedDB (IDBFS) at the game's data/ folder before the game
// started; each written file starts a copy of the folder back to IndexedDB. The page's own
// script coalesces them (one copy under way at a time, one more queued) and copies again when the
// page is hidden or left.
#include <emscripten.h>

#include "platform/storage.h"

namespace qc {

void keep_written(const std::string&) {
    EM_ASM({
        if (Module.qcKeepData) Module.qcKeepData();
    });
}

}  // namespace qc
