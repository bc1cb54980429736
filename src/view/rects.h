#pragma once
// Rectangles of pixels as the frame's units add, clip and map them: the
// pixels a drawing may change, what changed since a showing, what is sent.
// For the view's own frame units.
#include <SDL.h>

#include "platform/window_placement.h"

namespace qc {

inline SDL_Rect sdl(const Area& a) { return {a.x, a.y, a.w, a.h}; }
inline Area area(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

inline bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

inline void add_rect(SDL_Rect& to, const SDL_Rect& r) {
    if (empty(r)) return;
    if (empty(to)) to = r;
    else SDL_UnionRect(&to, &r, &to);
}

inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

inline SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &both)) return {0, 0, 0, 0};
    return both;
}

// A clip rectangle narrowed to `limit` (null: as it is).
inline SDL_Rect clip_within(const SDL_Rect& clip, const SDL_Rect* limit) {
    if (!limit) return clip;
    SDL_Rect both{0, 0, 0, 0};
    SDL_IntersectRect(&clip, limit, &both);
    return both;
}

}  // namespace qc
