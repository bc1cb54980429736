#pragma once
// Drawing on a frame: fills and pictures, done on the frame (or kept while a
// FrameDrawing lives) and mirrored on its sharp picture when its window shows
// it at another scale. Nothing is drawn on the frame of a hidden window.
#include <SDL.h>

#include "view/colors.h"

namespace qc {

// Drawing on a frame, mirrored on its sharp picture. `dst` need not be a
// frame: then these are SDL_FillRect and SDL_BlitSurface / SDL_BlitScaled.
void fill_rect(SDL_Surface* dst, const SDL_Rect* r, Color c);
void blit(SDL_Surface* src, const SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect dst_at);
void blit_scaled(SDL_Surface* src, SDL_Surface* dst, SDL_Rect to);

}  // namespace qc
