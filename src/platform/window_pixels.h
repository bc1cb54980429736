#pragma once
// The pixels the game's window shows, at its size in pixels (output_size in
// window.h): SDL's window surface on the desktop. In the browser SDL's own
// is the window's size in CSS pixels whatever the canvas holds, so a surface
// of the canvas's device pixels stands in for it there.
#include <SDL.h>

namespace qc {

// The surface to draw the window's picture on; null when none can be made.
// Replaced (the old one freed) when the window's size in pixels changed.
SDL_Surface* window_pixels(SDL_Window* window);
// Sends all of it, or the rectangles given, to the screen.
void send_window_pixels(SDL_Window* window);
void send_window_pixels(SDL_Window* window, const SDL_Rect* rects, int count);

}  // namespace qc
