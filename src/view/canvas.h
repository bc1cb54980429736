#pragma once
// The window every widget draws on, and the two panes the screens lay
// themselves out by.
#include <SDL.h>

#include <array>

#include "view/frame_output.h"

namespace qc {

// The frame every screen lays itself out on, whatever the window's size: the
// left pane (the quibbet, the bear and their counters) takes its first third,
// the app pane (the menu and the open app) the rest.
inline constexpr int kFrameWidth = 1200;
inline constexpr int kFrameHeight = 600;
inline constexpr int kLeftPaneWidth = kFrameWidth / 3;
inline constexpr SDL_Rect kLeftPane{0, 0, kLeftPaneWidth, kFrameHeight};
inline constexpr SDL_Rect kAppPane{kLeftPaneWidth, 0, kFrameWidth - kLeftPaneWidth, kFrameHeight};

struct Canvas {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // the frame, kFrameWidth x kFrameHeight; every widget draws on it

    // Widgets draw on `surface`; only the frame loops show the finished frame,
    // scaled to the window's size.
    void present() { present_frame(window, surface); }
};

// The first column and the first row past a rectangle.
inline int right_of(const SDL_Rect& r) { return r.x + r.w; }
inline int bottom_of(const SDL_Rect& r) { return r.y + r.h; }

}  // namespace qc
