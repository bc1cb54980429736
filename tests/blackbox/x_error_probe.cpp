// The game's handler of X errors on a real X server, for
// test_storm.py beside it: opens the game's window as the game does,
// hands SDL a rectangle past the edge of the window's surface (SDL passes it
// on, and the server refuses it, as it did the focus ring's old place after
// a resize), and says whether it came through. Xlib's own handler would end
// it there with status 1.
#include <cstdio>
#include <exception>

#include "platform/sdl_session.h"
#include "platform/window.h"

int main() {
    try {
        qc::SdlSession sdl;
        SDL_Window* window = qc::open_game_window({}, 1200, 600);
        SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
        if (!out) {
            std::fprintf(stderr, "x-error-probe: no window: %s\n", SDL_GetError());
            return 2;
        }
        const SDL_Rect past{0, out->h + 10, out->w, 10};
        SDL_UpdateWindowSurfaceRects(window, &past, 1);  // SDL waits for the server's answer
        std::puts("went on");
        SDL_DestroyWindow(window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "x-error-probe: %s\n", e.what());
        return 2;
    }
    return 0;
}
