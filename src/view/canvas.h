#pragma once
// The window every widget draws on, and the two panes the screens lay
// themselves out by.
#include <SDL.h>

#include <array>

#include "view/frame_output.h"

namespace qc {

struct Canvas {
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;  // 1200 x 600; every widget draws on it
    SDL_Rect app_pane{};            // the right pane: the menu and the open app
    SDL_Rect left_pane{};           // the quibbet, the bear and their counters

    // Widgets draw on `screen`; only the frame loops show the finished frame,
    // scaled to the window's size.
    void present() { present_frame(window, screen); }
};

// The first column and the first row past a rectangle.
inline int right_of(const SDL_Rect& r) { return r.x + r.w; }
inline int bottom_of(const SDL_Rect& r) { return r.y + r.h; }

}  // namespace qc
