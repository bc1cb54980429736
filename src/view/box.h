#pragma once
// A widget's place on the frame: the surface it draws on and its rectangle.
#include <SDL.h>

#include "view/canvas.h"

namespace qc {

// left <= px < left + w and top <= py < top + h; an empty rectangle holds nothing.
bool rect_contains(const SDL_Rect& r, SDL_Point p);

struct Box {
    Box(Canvas* m, int width, int height, int x, int y);
    SDL_Surface* surface;
    int width, height;
    SDL_Rect rect;
};

}  // namespace qc
