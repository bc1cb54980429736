/*
 * Counts nested drawings in the frame's record, so that what is kept gets done when the count
 * returns to zero, or sooner when the pixels are read or written.
 */
#include "view/frame_drawing.h"

#include "platform/window.h"
#include "view/frame_record.h"
#include "view/rects.h"

namespace qc {

FrameDrawing::FrameDrawing(SDL_Surface* frame) : frame_(frame) {
    if (FrameRecord* r = record_of(frame)) {
        ++r->drawing_depth;
        // From here on, only a showing after a finished drawing ages the sharp versions.
        r->uses_drawing = true;
    }
}

FrameDrawing::~FrameDrawing() {
    FrameRecord* r = record_of(frame_);
    // close_frame may have erased the record since the constructor ran.
    if (!r || r->drawing_depth == 0) return;
    if (--r->drawing_depth == 0) {
        end_drawing(*r);
        r->drawn_by_drawing = true;
    }
}

void settle_frame(SDL_Surface* frame) {
    FrameRecord* r = record_of(frame);
    if (r && r->drawing_depth > 0 && !r->kept.empty()) do_kept(*r, false);
}

void frame_written(SDL_Surface* frame, const SDL_Rect* area) {
    FrameRecord* r = record_of(frame);
    if (!r) return;
    // Done before the caller writes, or drawings kept earlier would land on top.
    settle_frame(frame);
    r->held_known = false;
    if (r->drawing_depth > 0) r->written_meanwhile = true;
    add_rect(r->changed, area ? intersection(*area, {0, 0, frame->w, frame->h}) : SDL_Rect{0, 0, frame->w, frame->h});
}

bool frame_hidden(SDL_Surface* surface) {
    const FrameRecord* r = record_of(surface);
    return r && !window_shown(r->window);
}

}  // namespace qc
