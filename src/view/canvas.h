#pragma once
// The window every widget draws on, and the two panes the screens lay
// themselves out by.
#include <SDL.h>

#include <array>

#include "view/frame_output.h"

namespace qc {

struct Canvas {
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;      // 1200 x 600; every widget draws on it
    std::array<int, 4> app_area{};      // the right pane: left, top, right, bottom
    std::array<int, 4> quibbet_area{};  // the left pane: x, y, width, height

    // Widgets draw on `screen`; only the frame loops show the finished frame,
    // scaled to the window's size.
    void present() { present_frame(window, screen); }
};

}  // namespace qc
