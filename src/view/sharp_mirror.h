#pragma once
// The drawings on a frame mirrored on its sharp picture at output pixels,
// kept until the frame is shown (the showing draws them, only where they
// differ from the last frame's). For the view's own frame units.
#include <SDL.h>

#include <vector>

#include "view/colors.h"

namespace qc {

struct FrameRecord;

// The frame's record while its sharp picture is drawn (shown, not at 1x).
FrameRecord* sharp_record(SDL_Surface* frame);
struct SharpOp;

// Draws `ops` in turn on `out` within `limit` (null: all of it), a large one
// not where a later one sets the pixels whatever lies below: the result is
// the same, without a pass over what is covered (the left pane's fill under
// the bear's scene, at 2x a fifth of an effect frame's writes).
void draw_sharp_ops(const std::vector<SharpOp>& ops, SDL_Surface* out, const SDL_Rect* limit);
// Does the drawings kept for the sharp picture, within `limit` (null: all of it).
void run_pending(FrameRecord& r, const SDL_Rect* limit);
// The sharp picture as the frame, scaled: until the next frame is drawn at its scale.
void fill_from_frame(FrameRecord& r);

// A fill of the frame rectangle `r` (null: all) on the sharp picture.
void mirror_fill(SDL_Surface* frame, const SDL_Rect* r, Color c, FrameRecord& record);
// `src` (its part `part`) drawn over the frame rectangle `to` of the sharp picture.
void mirror(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to, FrameRecord& record);

}  // namespace qc
