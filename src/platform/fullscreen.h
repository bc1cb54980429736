#pragma once
// Asking for fullscreen on the desktop's own mode, or for the window back.
#include <SDL.h>

namespace qc {

// Fullscreen on or off. The window's flags say so once the system has done it.
void set_window_fullscreen(SDL_Window* window, bool on);
// Whether it is fullscreen now.
bool window_fullscreen(SDL_Window* window);

}  // namespace qc
