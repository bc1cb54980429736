#pragma once
// A widget's place on the frame: the surface it draws on and its rectangle.
#include <SDL.h>

#include "view/canvas.h"

namespace qc {

// left <= px < left + w and top <= py < top + h; an empty rectangle holds nothing.
bool rect_contains(const SDL_Rect& r, SDL_Point p);
// The rectangle's middle pixel: where a click on it, the glow around it or the ring's reading order starts.
inline SDL_Point middle(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

struct Box {
    Box(Canvas* m, int width, int height, int x, int y);
    SDL_Surface* surface;
    int width, height;
    SDL_Rect rect;
};

}  // namespace qc
