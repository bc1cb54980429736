/*
 * Tests points against rectangles and ties a widget to the surface its canvas has at construction.
 */
#include "view/box.h"

namespace qc {

bool rect_contains(const SDL_Rect& r, SDL_Point p) {
    return r.w > 0 && r.h > 0 && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

Box::Box(Canvas* m, int w, int h, int x, int y) : surface(m->surface), width(w), height(h), rect{x, y, w, h} {}

}  // namespace qc
