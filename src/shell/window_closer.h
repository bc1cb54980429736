#pragma once
// The game window's deleter.
#include <SDL.h>

#include "platform/window.h"
#include "view/frame_output.h"

namespace qc {

// Closes the game's window, and with it the frame drawn for it.
struct WindowCloser {
    SDL_Surface* frame = nullptr;
    void operator()(SDL_Window* w) const {
        close_frame(frame);
        forget_game_window(w);
        SDL_DestroyWindow(w);
    }
};

}  // namespace qc
