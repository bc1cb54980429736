/*
 * Hands each call to SDL's window surface, which SDL owns and replaces after a resize; callers
 * never free it.
 */
#include "platform/window_pixels.h"

namespace qc {

SDL_Surface* window_pixels(SDL_Window* window) { return SDL_GetWindowSurface(window); }

void send_window_pixels(SDL_Window* window) { SDL_UpdateWindowSurface(window); }

void send_window_pixels(SDL_Window* window, const SDL_Rect* rects, int count) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
}

}  // namespace qc
