#pragma once
// Pictures scaled pixel by pixel: the nearest-neighbour blit the frame's
// stretched drawings use, and the smooth scaling of pictures shown larger or
// smaller than drawn. Plain surfaces in, plain surfaces out: no frame here.
#include <SDL.h>

#include "platform/sdl_session.h"

namespace qc {

// SDL_BlitScaled(src, part, dst, at), the same pixels to the bit: a blended
// ARGB picture on an RGB surface (the squashed quibbet, a frame or more of
// every click) is done here in a few operations a pixel instead of SDL's
// general loop with six divisions; anything else goes to SDL.
int blit_nearest(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at);

// SDL_FillRect(dst, r, pixel), the same pixels: a 32-bit surface is filled
// here with ordinary stores, as SDL's streaming ones leave the pixels out
// of the cache, and the glow and the pictures blended over a fill then
// wait for every row to come back from memory.
int fill_pixels(SDL_Surface* dst, const SDL_Rect* r, Uint32 pixel);

// SDL_BlitSurface(src, part, dst, at), the same pixels and the same `at`
// after: a plain copy between surfaces of one 32-bit format is done here row
// by row with ordinary stores, for the reason fill_pixels gives.
int blit_pixels(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at);

// A picture scaled to w x h with a smooth filter, in 32-bit ARGB (alpha kept).
SurfacePtr smooth_scaled(SDL_Surface* src, int w, int h);
// The same, the source given up once its ARGB copy is made: a large raster
// and that copy are never held beside the scaled picture.
SurfacePtr smooth_scaled(SurfacePtr src, int w, int h);

}  // namespace qc
