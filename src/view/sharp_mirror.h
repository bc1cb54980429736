#pragma once
// The drawings on a frame mirrored on its sharp picture at output pixels,
// kept until the frame is shown (the showing draws them, only where they
// differ from the last frame's). For the view's own frame units.
#include <SDL.h>

#include "view/colors.h"

namespace qc {

struct FrameRecord;

// The frame's record while its sharp picture is drawn (shown, not at 1x).
FrameRecord* sharp_record(SDL_Surface* frame);
// Does the drawings kept for the sharp picture, within `limit` (null: all of it).
void run_pending(FrameRecord& r, const SDL_Rect* limit);
// The sharp picture as the frame, scaled: until the next frame is drawn at its scale.
void fill_from_frame(FrameRecord& r);

// A fill of the frame rectangle `r` (null: all) on the sharp picture.
void mirror_fill(SDL_Surface* frame, const SDL_Rect* r, Color c, FrameRecord& record);
// `src` (its part `part`) drawn over the frame rectangle `to` of the sharp picture.
void mirror(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to, FrameRecord& record);

}  // namespace qc
