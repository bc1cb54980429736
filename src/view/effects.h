#pragma once
// Short-lived pictures drawn over a kept copy of the last frame: they are
// shown in extra frames and never stay in the frame the game draws.
#include <SDL.h>

#include <memory>

#include "platform/sdl_session.h"
#include "view/colors.h"

namespace qc {

// A copy of a frame's pixels, all of them or a part, to put back exactly.
// Two keepers of one frame as it stands (the screen over its effects and the
// loop over its wait) hold one copy: at 4K its sharp half alone is 30 MB.
struct KeptFrame {
    // The pixels themselves, shared by the keepers that kept the same.
    struct Pixels {
        SDL_Surface* of = nullptr;  // the frame they were kept from
        SDL_Rect part{};            // the part of it kept
        SurfacePtr copy;
        SurfacePtr sharp_copy;  // that part of the frame's sharp picture, when the window is scaled
        SDL_Rect sharp_part{};
        int sharp_w = 0, sharp_h = 0;  // the sharp picture's size when kept
    };
    std::shared_ptr<Pixels> pixels;
    bool valid = false;
    // Keeps `area` of the frame (null: all of it).
    void keep(SDL_Surface* from, const SDL_Rect* area = nullptr);
    // Whether what is kept holds all of `area` (null: the whole frame).
    bool holds(const SDL_Surface* frame, const SDL_Rect* area = nullptr) const;
    // Copies the kept pixels back (nothing when none were kept): those of
    // `area` of the frame, or all of them.
    void put_back(SDL_Surface* to, const SDL_Rect* area = nullptr) const;
    // Lets go of pixels another keeper holds too, once they are put back: that
    // keeper then keeps its next frame into them, not into a new copy.
    void unshare();
    // Frees the copies (when no other keeper holds them).
    void drop();
};

// 0 at `start`, 1 once `length` seconds have passed; below 0 before it starts.
double elapsed_fraction(double now, double start, double length);

// `picture` drawn into `to` (scaled, nearest neighbour), with its own
// transparency and `alpha` on top of it.
void draw_faded(SDL_Surface* picture, SDL_Surface* dst, SDL_Rect to, Uint8 alpha);

// A soft round glow: `color` at `strength` (0..1) in the middle, fading to
// nothing at `radius`.
void draw_glow(SDL_Surface* dst, SDL_Point centre, int radius, Color color, double strength);

// A small four-pointed sparkle of `size` pixels from its centre.
void draw_sparkle(SDL_Surface* dst, SDL_Point centre, int size, Color color, double strength);

}  // namespace qc
