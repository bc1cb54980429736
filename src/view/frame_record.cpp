#include "view/frame_record.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "view/rects.h"
#include "view/scaling.h"

namespace qc {

std::vector<std::unique_ptr<FrameRecord>>& frames() {
    static std::vector<std::unique_ptr<FrameRecord>> all;
    return all;
}

FrameRecord* record_of(SDL_Surface* frame) {
    if (!frame) return nullptr;
    for (auto& r : frames())
        if (r->frame.get() == frame) return r.get();
    return nullptr;
}

namespace {

// Each failure is said once: it would come again at every frame.
constexpr size_t kMostFailuresSaid = 16;

}  // namespace

void drawing_failed(const SDL_Surface* picture, const std::string& why) {
    static std::set<std::string> said;
    const std::string kind = std::to_string(picture->w) + "x" + std::to_string(picture->h) + " " +
                             SDL_GetPixelFormatName(picture->format->format) + " picture";
    if (said.size() < kMostFailuresSaid && said.insert(kind + why).second)
        std::fprintf(stderr, "Quibbet Clicker: a %s could not be drawn (%s)\n", kind.c_str(), why.c_str());
}

namespace {

// Whether every pixel a drawing of the list may blend on is set by one of
// them: then what they leave does not depend on what lay below.
bool self_contained(const std::vector<SharpOp::Key>& keys, const std::vector<SDL_Rect>& sets) {
    for (size_t k = 0; k < keys.size(); ++k) {
        const SDL_Rect& b = keys[k].bounds;
        if (empty(b) || contains(sets[k], b)) continue;
        if (std::none_of(sets.begin(), sets.end(), [&](const SDL_Rect& s) { return contains(s, b); })) return false;
    }
    return true;
}

void draw_op(const FrameOp& op, SDL_Surface* frame, const SDL_Rect* limit) {
    const SDL_Rect within = clip_within(op.clip, limit);
    SDL_SetClipRect(frame, &within);
    if (op.kind == FrameOp::Kind::Fill) {
        SDL_Rect at = op.to;
        fill_pixels(frame, &at, op.pixel);
        return;
    }
    // Drawn the picture's way when it was drawn, then left as its owner has it now.
    SDL_Surface* picture = op.picture.get();
    SDL_BlendMode mode;
    Uint8 alpha = 255;
    SDL_GetSurfaceBlendMode(picture, &mode);
    SDL_GetSurfaceAlphaMod(picture, &alpha);
    SDL_SetSurfaceBlendMode(picture, op.mode);
    SDL_SetSurfaceAlphaMod(picture, op.alpha);
    SDL_Rect from = op.part, at = op.to;
    const int failed = op.kind == FrameOp::Kind::Scaled ? blit_nearest(picture, &from, frame, &at)
                                                        : blit_pixels(picture, &from, frame, &at);
    if (failed) drawing_failed(picture, SDL_GetError());
    SDL_SetSurfaceBlendMode(picture, mode);
    SDL_SetSurfaceAlphaMod(picture, alpha);
}

}  // namespace

// The pixels a blit of `part` of `src` to `at` writes within `clip`, as SDL clips it.
SDL_Rect blit_area(const SDL_Surface* src, SDL_Rect part, SDL_Point at, const SDL_Rect& clip) {
    int w = part.w, h = part.h;
    if (part.x < 0) {
        w += part.x;
        at.x -= part.x;
        part.x = 0;
    }
    if (part.y < 0) {
        h += part.y;
        at.y -= part.y;
        part.y = 0;
    }
    w = std::min(w, src->w - part.x);
    h = std::min(h, src->h - part.y);
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    return intersection({at.x, at.y, w, h}, clip);
}

// Does the kept drawings. At the end of the frame's drawing, when the frame
// holds the result of drawings like these (as many, and each alike but for
// a few), and neither result depends on what lay below, they are drawn only
// where those that differ lie: elsewhere each pixel is already what they
// would leave, since the same drawings set it last time. Not at all when
// none differs.
void do_kept(FrameRecord& r, bool at_end) {
    SDL_Surface* frame = r.frame.get();
    std::optional<SDL_Rect> limit;
    if (at_end && !r.done_early && r.held_known && r.held_contained && r.held_keys.size() == r.drawing_keys.size() &&
        self_contained(r.drawing_keys, r.drawing_sets)) {
        SDL_Rect dirty{0, 0, 0, 0};
        for (size_t k = 0; k < r.drawing_keys.size(); ++k)
            if (!(r.drawing_keys[k] == r.held_keys[k])) {
                add_rect(dirty, r.drawing_keys[k].bounds);
                add_rect(dirty, r.held_keys[k].bounds);
            }
        limit = dirty;
    }
    if (!r.kept.empty() && (!limit || !empty(*limit))) {
        SDL_Rect clip;
        SDL_GetClipRect(frame, &clip);
        for (const FrameOp& op : r.kept) {
            draw_op(op, frame, limit ? &*limit : nullptr);
            if (!limit) add_rect(r.changed, op.key.bounds);
        }
        SDL_SetClipRect(frame, &clip);
    }
    if (limit) add_rect(r.changed, *limit);
    r.kept.clear();
    if (!at_end) r.done_early = true;
}

void end_drawing(FrameRecord& r) {
    do_kept(r, true);
    r.held_contained = self_contained(r.drawing_keys, r.drawing_sets);
    r.held_keys = std::move(r.drawing_keys);
    r.held_known = !r.written_meanwhile;
    r.drawing_keys.clear();
    r.drawing_sets.clear();
    r.done_early = false;
    r.written_meanwhile = false;
}

void add_frame_op(FrameRecord& r, FrameOp&& op) {
    if (r.drawing_depth > 0) {
        r.drawing_keys.push_back(op.key);
        r.drawing_sets.push_back(op.sets);
        r.kept.push_back(std::move(op));
        return;
    }
    SDL_Rect clip;
    SDL_GetClipRect(r.frame.get(), &clip);
    draw_op(op, r.frame.get(), nullptr);
    SDL_SetClipRect(r.frame.get(), &clip);
    add_rect(r.changed, op.key.bounds);
    // Drawn over whatever the frame held: its next frame is drawn whole.
    r.held_known = false;
}

FrameOp picture_op(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to) {
    FrameOp op;
    SDL_GetClipRect(frame, &op.clip);
    SDL_GetSurfaceBlendMode(src, &op.mode);
    SDL_GetSurfaceAlphaMod(src, &op.alpha);
    op.part = part;
    op.to = to;
    const auto serial = reinterpret_cast<std::uintptr_t>(src->userdata);
    const bool stretched = to.w != part.w || to.h != part.h;
    op.kind = stretched ? FrameOp::Kind::Scaled : FrameOp::Kind::Blit;
    // A stretched one is never taken for the same: clipped to a part, SDL
    // may pick its source pixels a step apart.
    op.key = {serial && !stretched ? 1 : 2,
              serial,
              {to.x, to.y, to.w, to.h, part.x, part.y, part.w, part.h, op.clip.x, op.clip.y, op.clip.w, op.clip.h,
               static_cast<int>(op.mode), op.alpha},
              {}};
    op.key.bounds = stretched ? intersection(to, op.clip) : blit_area(src, part, {to.x, to.y}, op.clip);
    if (!stretched && op.mode == SDL_BLENDMODE_NONE && !SDL_HasColorKey(src)) op.sets = op.key.bounds;
    ++src->refcount;
    op.picture.reset(src);
    return op;
}

FrameOp fill_op(SDL_Surface* frame, const SDL_Rect* r, Uint32 pixel) {
    FrameOp op;
    op.pixel = pixel;
    op.to = r ? *r : SDL_Rect{0, 0, frame->w, frame->h};
    SDL_GetClipRect(frame, &op.clip);
    op.key = {0, pixel, {op.to.x, op.to.y, op.to.w, op.to.h, op.clip.x, op.clip.y, op.clip.w, op.clip.h}, {}};
    op.key.bounds = op.sets = intersection(op.to, op.clip);
    return op;
}

}  // namespace qc
