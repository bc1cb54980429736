/*
 * Each call draws on the frame, as an operation added to its record when it has one and through
 * the surface at once otherwise, then repeats the drawing on the sharp picture if there is one.
 * Both get the rectangle asked for, not a clipped one.
 */
#include "view/blits.h"

#include "view/frame_drawing.h"
#include "view/frame_record.h"
#include "view/scaling.h"
#include "view/sharp_mirror.h"

namespace qc {

void fill_rect(SDL_Surface* dst, const SDL_Rect* r, Color c) {
    // A hidden window's frame is not drawn: nobody sees it, and its next shown frame draws it whole.
    if (frame_hidden(dst)) return;
    const Uint8 cr = static_cast<Uint8>(c[0]), cg = static_cast<Uint8>(c[1]), cb = static_cast<Uint8>(c[2]);
    const Uint32 pixel = SDL_MapRGB(dst->format, cr, cg, cb);
    if (FrameRecord* frame = record_of(dst)) add_frame_op(*frame, fill_op(dst, r, pixel));
    else SDL_FillRect(dst, r, pixel);
    if (FrameRecord* record = sharp_record(dst)) mirror_fill(dst, r, c, *record);
}

void blit(SDL_Surface* src, const SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect dst_at) {
    if (!src || frame_hidden(dst)) return;
    // The size comes from the part, not from dst_at: a 10x10 part sent to {5, 5, 40, 40} covers
    // 10x10 pixels.
    const SDL_Rect part = src_rect ? *src_rect : SDL_Rect{0, 0, src->w, src->h};
    if (FrameRecord* frame = record_of(dst)) {
        add_frame_op(*frame, picture_op(src, part, dst, {dst_at.x, dst_at.y, part.w, part.h}));
    } else {
        // SDL writes the clipped rectangle back into the one it is given, so it gets a copy.
        SDL_Rect at = dst_at;
        if (SDL_BlitSurface(src, src_rect, dst, &at) != 0) drawing_failed(src, SDL_GetError());
    }
    if (FrameRecord* record = sharp_record(dst)) mirror(src, part, dst, {dst_at.x, dst_at.y, part.w, part.h}, *record);
}

void blit_scaled(SDL_Surface* src, SDL_Surface* dst, SDL_Rect to) {
    if (!src || frame_hidden(dst)) return;
    if (FrameRecord* frame = record_of(dst)) {
        add_frame_op(*frame, picture_op(src, {0, 0, src->w, src->h}, dst, to));
    } else {
        SDL_Rect at = to;
        // Equal sizes need no scaling and take the plain blit; 32x32 into 64x64 goes to
        // blit_nearest.
        const int failed = to.w == src->w && to.h == src->h ? SDL_BlitSurface(src, nullptr, dst, &at)
                                                            : blit_nearest(src, nullptr, dst, &at);
        if (failed) drawing_failed(src, SDL_GetError());
    }
    if (FrameRecord* record = sharp_record(dst)) mirror(src, {0, 0, src->w, src->h}, dst, to, *record);
}

}  // namespace qc
