#pragma once
// The sharp picture of a frame: the frame drawn a second time at the
// window's own pixels while the window shows it at another scale.
#include <SDL.h>

#include "platform/window_placement.h"

namespace qc {

// The sharp picture of a frame while its window shows it at another scale.
struct SharpPicture {
    SDL_Surface* surface = nullptr;  // the frame at output pixels, without the bars
    int frame_w = 0, frame_h = 0;
    double scale = 1;  // output pixels per frame pixel
    // A rectangle of the frame on the sharp picture.
    Area map(const Area& r) const { return frame_to_output({0, 0, surface->w, surface->h}, r, frame_w, frame_h); }
};

}  // namespace qc
