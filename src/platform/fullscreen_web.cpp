// The browser: the page's canvas asked for fullscreen at once. SDL's own request waits for the
// next input event's handler, and Alt+Enter's key-ups come before the game's turn reads the key:
// the page stayed windowed. The key's user activation lasts seconds, long enough for the turn.
// Whether the page is fullscreen is the page's to say: the player may leave it by Escape too.
#include <emscripten.h>

#include "platform/fullscreen.h"

namespace qc {

namespace {

// A refusal (no user activation, as when a page starts) leaves the page as it is, unsaid.
EM_JS(void, qc_page_fullscreen, (int on), {
    var canvas = Module.canvas;
    if (on && canvas && canvas.requestFullscreen && !document.fullscreenElement) {
        canvas.requestFullscreen().catch(function () {});
    } else if (!on && document.fullscreenElement && document.exitFullscreen) {
        document.exitFullscreen().catch(function () {});
    }
});

EM_JS(int, qc_page_is_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });

}  // namespace

void set_window_fullscreen(SDL_Window*, bool on) { qc_page_fullscreen(on ? 1 : 0); }

bool window_fullscreen(SDL_Window*) { return qc_page_is_fullscreen() != 0; }

}  // namespace qc
