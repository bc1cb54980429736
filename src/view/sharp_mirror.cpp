#include "view/sharp_mirror.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/window.h"
#include "view/frame_record.h"
#include "view/rects.h"
#include "view/scaling.h"
#include "view/sharp_versions.h"

namespace qc {

namespace {

// The frame's clip rectangle, on the sharp picture.
SDL_Rect sharp_clip(SDL_Surface* frame, const SharpPicture& sharp) {
    SDL_Rect clip;
    SDL_GetClipRect(frame, &clip);
    SDL_Rect mapped = sdl(sharp.map(area(clip)));
    const SDL_Rect whole{0, 0, sharp.surface->w, sharp.surface->h};
    SDL_IntersectRect(&mapped, &whole, &mapped);
    return mapped;
}

}  // namespace

FrameRecord* sharp_record(SDL_Surface* frame) {
    FrameRecord* r = record_of(frame);
    if (!r || !r->sharp_surface) return nullptr;
    if (!window_shown(r->window)) {
        r->stale = true;
        return nullptr;
    }
    return r;
}

namespace {

// Below this many pixels a drawing is drawn whole: looking for what covers it costs more than it saves.
constexpr long long kCoveredDrawingPixels = 64 * 1024;

long long pixels_in(const SDL_Rect& r) { return empty(r) ? 0 : static_cast<long long>(r.w) * r.h; }

// The later drawing's pixels set over the most of `op`'s, if any.
SDL_Rect largest_cover(const std::vector<SharpOp>& ops, size_t k) {
    SDL_Rect best{0, 0, 0, 0};
    for (size_t j = k + 1; j < ops.size(); ++j) {
        const SDL_Rect covered = intersection(ops[j].sets, ops[k].key.bounds);
        if (pixels_in(covered) > pixels_in(best)) best = covered;
    }
    return best;
}

// `r` less `hole` (within it): up to four bands, above, below, left and right of it.
std::vector<SDL_Rect> around(const SDL_Rect& r, const SDL_Rect& hole) {
    const std::vector<SDL_Rect> bands{{r.x, r.y, r.w, hole.y - r.y},
                                      {r.x, hole.y + hole.h, r.w, r.y + r.h - hole.y - hole.h},
                                      {r.x, hole.y, hole.x - r.x, hole.h},
                                      {hole.x + hole.w, hole.y, r.x + r.w - hole.x - hole.w, hole.h}};
    std::vector<SDL_Rect> out;
    for (const SDL_Rect& b : bands)
        if (!empty(b)) out.push_back(b);
    return out;
}

}  // namespace

void draw_sharp_ops(const std::vector<SharpOp>& ops, SDL_Surface* out, const SDL_Rect* limit) {
    for (size_t k = 0; k < ops.size(); ++k) {
        const SharpOp& op = ops[k];
        const bool worth_it = op.cuts_cleanly && pixels_in(op.key.bounds) >= kCoveredDrawingPixels;
        const SDL_Rect cover = worth_it ? largest_cover(ops, k) : SDL_Rect{0, 0, 0, 0};
        if (empty(cover)) {
            op.draw(out, limit);
            continue;
        }
        for (const SDL_Rect& band : around(op.key.bounds, cover)) {
            const SDL_Rect within = limit ? intersection(band, *limit) : band;
            if (!empty(within)) op.draw(out, &within);
        }
    }
}

void run_pending(FrameRecord& r, const SDL_Rect* limit) {
    draw_sharp_ops(r.pending, r.sharp_surface.get(), limit);
    r.pending.clear();
}

void fill_from_frame(FrameRecord& r) {
    // Until the next frame is drawn: the frame scaled, which is right if not yet sharp.
    SDL_Surface* sharp = r.sharp_surface.get();
    SDL_Rect clip;
    SDL_GetClipRect(sharp, &clip);
    // Stretched straight into the window's surface when nothing limits it:
    // the frame is in its format, opaque, and the filter treats each channel
    // alike, so the pixels are those of a scaled copy blitted there, without
    // the copies (at the start, the 2x window's first frame made 14 MB of them).
    if (r.frame->format->format == sharp->format->format && clip.x == 0 && clip.y == 0 && clip.w == sharp->w &&
        clip.h == sharp->h && SDL_SoftStretchLinear(r.frame.get(), nullptr, sharp, nullptr) == 0)
        return;
    SurfacePtr scaled = smooth_scaled(r.frame.get(), r.sharp_surface->w, r.sharp_surface->h);
    if (!scaled) return;
    SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(scaled.get(), nullptr, r.sharp_surface.get(), nullptr);
}

void mirror_fill(SDL_Surface* frame, const SDL_Rect* r, Color c, FrameRecord& record) {
    const Uint8 cr = static_cast<Uint8>(c[0]), cg = static_cast<Uint8>(c[1]), cb = static_cast<Uint8>(c[2]);
    const SharpPicture& sharp = record.sharp;
    const SDL_Rect clip = sharp_clip(frame, sharp);
    const SDL_Rect to = sdl(sharp.map(r ? area(*r) : Area{0, 0, frame->w, frame->h}));
    const Uint32 color = SDL_MapRGB(sharp.surface->format, cr, cg, cb);
    SharpOp op;
    op.key = {0, color, {to.x, to.y, to.w, to.h, clip.x, clip.y, clip.w, clip.h}, {}};
    SDL_IntersectRect(&to, &clip, &op.key.bounds);
    op.sets = op.key.bounds;
    op.draw = [to, clip, color](SDL_Surface* out, const SDL_Rect* limit) {
        const SDL_Rect within = clip_within(clip, limit);
        SDL_SetClipRect(out, &within);
        SDL_Rect at = to;
        fill_pixels(out, &at, color);
    };
    record.pending.push_back(std::move(op));
}

namespace {

// Where a picture's sharp version `hi` is drawn for the frame's `part` to
// `to`: the part of `hi`, and the rectangle of the output.
struct SharpPlace {
    SDL_Rect part, at;
};

SharpPlace sharp_place(const SDL_Surface* src, const SDL_Surface* hi, const SDL_Rect& part, const SDL_Rect& to,
                       const SharpPicture& sharp, int hw, int hh, bool own_size) {
    const bool stretched = to.w != part.w || to.h != part.h;
    // Where the whole picture lies when drawn unstretched.
    const Area whole = sharp.map({to.x - part.x, to.y - part.y, src->w, src->h});
    const double kx = double(hi->w) / src->w, ky = double(hi->h) / src->h;
    SDL_Rect hi_part{static_cast<int>(std::lround(part.x * kx)), static_cast<int>(std::lround(part.y * ky)),
                     static_cast<int>(std::lround(part.w * kx)), static_cast<int>(std::lround(part.h * ky))};
    // A text made at the scaled size lies within its box: centred on it.
    const int ox = whole.x + (whole.w - hi->w) / 2, oy = whole.y + (whole.h - hi->h) / 2;
    SDL_Rect at{ox + hi_part.x, oy + hi_part.y, hi_part.w, hi_part.h};
    // A picture made at the size asked covers its rectangle edge to edge: it
    // goes exactly where the frame rectangle maps, whose edges are rounded
    // the same for every drawing (its rounded size may be a pixel short of
    // that, which left a seam of what lay below beside the next drawing). A
    // text's version is never stretched to it, even where its own size is
    // the size asked: a size a pixel short would be stretched by a pixel.
    if (stretched || (!own_size && hi->w == hw && hi->h == hh)) at = sdl(sharp.map(area(to)));
    return {hi_part, at};
}

// Held until drawn: the picture's owner may free or replace it before the frame is shown.
std::shared_ptr<SDL_Surface> held_until_drawn(SDL_Surface* hi, SurfacePtr& fallback) {
    if (fallback) return {fallback.release(), SDL_FreeSurface};
    ++hi->refcount;
    return {hi, SDL_FreeSurface};
}

// Whether a copy of `picture` drawn `mode` at `alpha` sets every pixel it
// covers whatever lay below.
bool sets_what_it_covers(SDL_Surface* picture, SDL_BlendMode mode, Uint8 alpha) {
    Uint8 r = 255, g = 255, b = 255;
    SDL_GetSurfaceColorMod(picture, &r, &g, &b);
    return mode == SDL_BLENDMODE_NONE && alpha == 255 && r == 255 && g == 255 && b == 255 &&
           !SDL_HasColorKey(picture) && !SDL_ISPIXELFORMAT_INDEXED(picture->format->format);
}

}  // namespace

void mirror(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to,
            FrameRecord& record) {
    const SharpPicture& sharp = record.sharp;
    if (part.w <= 0 || part.h <= 0 || to.w <= 0 || to.h <= 0) return;
    // The whole picture at the output's scale: one size per picture, so it is made once.
    const int hw = std::max(1, static_cast<int>(std::lround(src->w * sharp.scale)));
    const int hh = std::max(1, static_cast<int>(std::lround(src->h * sharp.scale)));
    SurfacePtr fallback;
    const auto serial = reinterpret_cast<std::uintptr_t>(src->userdata);
    const bool known = has_sharp_maker(src);
    SDL_Surface* hi = sharp_version(src, sharp.scale, hw, hh, fallback);
    if (!hi) {
        drawing_failed(src, "no version at the window's scale");
        return;
    }
    const bool own_size = !fallback && sharp_fit(src) == SharpFit::Within;
    const SharpPlace place = sharp_place(src, hi, part, to, sharp, hw, hh, own_size);
    const SDL_Rect hi_part = place.part, at = place.at;
    const bool scaled = at.w != hi_part.w || at.h != hi_part.h;
    // The picture's own way of drawing: blended or copied, with its fade.
    SDL_BlendMode mode;
    Uint8 alpha = 255;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_GetSurfaceAlphaMod(src, &alpha);
    const SDL_Rect clip = sharp_clip(frame, sharp);
    SharpOp op;
    op.key = {known ? 1 : 2,
              serial,
              {at.x, at.y, at.w, at.h, hi_part.x, hi_part.y, hi_part.w, hi_part.h, clip.x, clip.y, clip.w, clip.h,
               static_cast<int>(mode), alpha},
              {}};
    SDL_IntersectRect(&at, &clip, &op.key.bounds);
    if (!scaled && sets_what_it_covers(hi, mode, alpha)) op.sets = blit_area(hi, hi_part, {at.x, at.y}, clip);
    op.cuts_cleanly = !scaled;
    op.draw = [held = held_until_drawn(hi, fallback), hi_part, at, clip, mode, alpha, scaled](
                  SDL_Surface* out, const SDL_Rect* limit) {
        const SDL_Rect within = clip_within(clip, limit);
        SDL_SetClipRect(out, &within);
        SDL_SetSurfaceBlendMode(held.get(), mode);
        SDL_SetSurfaceAlphaMod(held.get(), alpha);
        SDL_Rect from = hi_part, to_at = at;
        const int failed = scaled ? blit_nearest(held.get(), &from, out, &to_at)
                                  : blit_pixels(held.get(), &from, out, &to_at);
        if (failed) drawing_failed(held.get(), std::string("at the window's scale: ") + SDL_GetError());
    };
    record.pending.push_back(std::move(op));
}

}  // namespace qc
