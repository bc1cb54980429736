#include "view/effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "view/frame_output.h"
#include "view/rects.h"

namespace qc {

namespace {

// `part` of `from` copied into `copy` (made anew when its size or format differs).
bool copy_into(SurfacePtr& copy, SDL_Surface* from, const SDL_Rect& part) {
    if (!copy || copy->w != part.w || copy->h != part.h || copy->format->format != from->format->format)
        copy.reset(SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, from->format->BitsPerPixel,
                                                  from->format->format));
    SDL_Rect source = part, at{0, 0, part.w, part.h};
    return copy && SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE) == 0 &&
           blit_pixels(from, &source, copy.get(), &at) == 0;
}

// Whether a copy holds exactly the pixels of `part` of `now` (no copy and no surface: nothing to hold).
bool same_pixels(const SDL_Surface* copy, const SDL_Surface* now, const SDL_Rect& part) {
    if (!copy || !now) return copy == now;
    if (copy->w != part.w || copy->h != part.h || copy->format->format != now->format->format) return false;
    const int bpp = now->format->BytesPerPixel;
    const size_t row = static_cast<size_t>(part.w) * static_cast<size_t>(bpp);
    for (int y = 0; y < part.h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(copy->pixels) + y * copy->pitch,
                        static_cast<const Uint8*>(now->pixels) + (part.y + y) * now->pitch + part.x * bpp, row) != 0)
            return false;
    return true;
}

// Every keeper's pixels, for a keeper of the same frame to find.
std::vector<std::weak_ptr<KeptFrame::Pixels>>& all_kept() {
    static std::vector<std::weak_ptr<KeptFrame::Pixels>> all;
    return all;
}

// Where the pixels of `part` of the frame lie on its sharp picture.
SDL_Rect sharp_part_of(const SharpPicture& sharp, const SDL_Rect& part) {
    return intersection(sdl(sharp.map(area(part))), {0, 0, sharp.surface->w, sharp.surface->h});
}

// Pixels another keeper kept of `part` of `from` that are it (and its sharp
// picture) exactly as they stand now; null when none are.
std::shared_ptr<KeptFrame::Pixels> kept_already(SDL_Surface* from, const SDL_Rect& part, const SharpPicture* sharp,
                                                const KeptFrame::Pixels* own) {
    std::erase_if(all_kept(), [](const auto& w) { return w.expired(); });
    const SDL_Rect sharp_part = sharp ? sharp_part_of(*sharp, part) : SDL_Rect{};
    for (const auto& w : all_kept())
        if (auto p = w.lock(); p && p.get() != own && p->of == from && p->copy && SDL_RectEquals(&p->part, &part) &&
                               same_pixels(p->copy.get(), from, part) &&
                               same_pixels(p->sharp_copy.get(), sharp ? sharp->surface : nullptr, sharp_part))
            return p;
    return nullptr;
}

}  // namespace

void KeptFrame::keep(SDL_Surface* from, const SDL_Rect* area) {
    settle_frame(from);
    const SDL_Rect whole{0, 0, from->w, from->h};
    const SDL_Rect part = area ? intersection(*area, whole) : whole;
    const SharpPicture* sharp = sharp_picture_of(from);
    if (auto same = kept_already(from, part, sharp, pixels.get())) {
        pixels = std::move(same);
        valid = true;
        return;
    }
    // Our own pixels are kept into again, unless another keeper holds them too.
    if (!pixels || pixels.use_count() > 1) {
        pixels = std::make_shared<Pixels>();
        all_kept().push_back(pixels);
    }
    pixels->of = from;
    pixels->part = part;
    valid = !empty(part) && copy_into(pixels->copy, from, part);
    if (!valid) pixels->copy.reset();
    if (sharp) {
        pixels->sharp_part = sharp_part_of(*sharp, part);
        pixels->sharp_w = sharp->surface->w, pixels->sharp_h = sharp->surface->h;
    }
    if (!sharp || !valid || empty(pixels->sharp_part) ||
        !copy_into(pixels->sharp_copy, sharp->surface, pixels->sharp_part))
        pixels->sharp_copy.reset();
}

bool KeptFrame::holds(const SDL_Surface* frame, const SDL_Rect* area) const {
    if (!valid || !pixels || pixels->of != frame) return false;
    return contains(pixels->part, area ? intersection(*area, {0, 0, frame->w, frame->h}) : SDL_Rect{0, 0, frame->w, frame->h});
}

void KeptFrame::put_back(SDL_Surface* to, const SDL_Rect* area) const {
    if (!valid || !pixels) return;
    const SurfacePtr &copy = pixels->copy, &sharp_copy = pixels->sharp_copy;
    const SDL_Rect part = area ? intersection(*area, pixels->part) : pixels->part;
    if (empty(part)) return;
    frame_written(to, &part);
    SDL_Rect from{part.x - pixels->part.x, part.y - pixels->part.y, part.w, part.h}, at = part;
    SDL_SetSurfaceBlendMode(copy.get(), SDL_BLENDMODE_NONE);
    blit_pixels(copy.get(), &from, to, &at);
    const SharpPicture* sharp = sharp_picture_of(to);
    if (!sharp || !sharp_copy || pixels->sharp_w != sharp->surface->w || pixels->sharp_h != sharp->surface->h) return;
    const SDL_Rect sharp_at = intersection(sharp_part_of(*sharp, part), pixels->sharp_part);
    SDL_Rect sharp_from{sharp_at.x - pixels->sharp_part.x, sharp_at.y - pixels->sharp_part.y, sharp_at.w, sharp_at.h},
        sharp_to = sharp_at;
    SDL_SetSurfaceBlendMode(sharp_copy.get(), SDL_BLENDMODE_NONE);
    SDL_SetClipRect(sharp->surface, nullptr);
    blit_pixels(sharp_copy.get(), &sharp_from, sharp->surface, &sharp_to);
}

void KeptFrame::unshare() {
    if (pixels.use_count() > 1) drop();
}

void KeptFrame::drop() {
    pixels.reset();
    valid = false;
}

double elapsed_fraction(double now, double start, double length) { return (now - start) / length; }

// `alpha` takes the place of the picture's alpha mod for this one drawing, while transparency
// stored in its pixels still applies. Putting the old value back at once is fine even if the
// drawing is done later, since blit_scaled records the alpha at the time of the call.
void draw_faded(SDL_Surface* picture, SDL_Surface* dst, SDL_Rect to, Uint8 alpha) {
    Uint8 old = 255;
    SDL_GetSurfaceAlphaMod(picture, &old);
    SDL_SetSurfaceAlphaMod(picture, alpha);
    blit_scaled(picture, dst, to);
    SDL_SetSurfaceAlphaMod(picture, old);
}

namespace {

// Blends `color` at `a` (0..1) into one pixel of a 32-bit surface.
void blend_pixel(SDL_Surface* dst, int x, int y, Color color, double a) {
    SDL_Rect clip;
    SDL_GetClipRect(dst, &clip);
    // The pixel is written without SDL's clipping, so this test also keeps the write inside the
    // surface.
    if (a <= 0 || x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) return;
    auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + x;
    Uint8 r, g, b;
    SDL_GetRGB(*px, dst->format, &r, &g, &b);
    a = std::min(a, 1.0);
    // A mix of 100 towards 200 at 0.25 gives 125.
    auto mix = [a](Uint8 under, int over) { return static_cast<Uint8>(std::lround(under + (over - under) * a)); };
    *px = SDL_MapRGB(dst->format, mix(r, color[0]), mix(g, color[1]), mix(b, color[2]));
}

// The glow's weight at squared distance `s` from its centre, of 256.
Uint32 glow_weight(long long s, double r2, double strength) {
    // With radius 10 and strength 0.5 the weight is 128 in the centre, 64 at squared distance 50
    // and 0 at 100. The cast to unsigned needs `s` no larger than `r2` and a strength that is not
    // negative.
    const double d2 = static_cast<double>(s) / r2;
    return static_cast<Uint32>(std::min(1.0, strength * (1 - d2)) * 256);
}

namespace {

// The weight depends on the squared distance alone and never grows with
// it: instead of a division per pixel, where it drops below each value
// (found by halving). drops[v]: the first squared distance weighing less than v.
std::vector<long long> weight_drops(long long inside, double r2, double strength) {
    std::vector<long long> drops(257, inside);
    for (Uint32 v = 1; v <= 256; ++v) {
        long long lo = 0, hi = v > 1 ? drops[v - 1] : inside;
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (glow_weight(mid, r2, strength) < v) hi = mid;
            else lo = mid + 1;
        }
        drops[v] = lo;
    }
    return drops;
}

// The glow's colour straight on the channels of the window's 32-bit format:
// a glow covers a hundred thousand pixels, too many for SDL_GetRGB/SDL_MapRGB
// each.
struct GlowInk {
    Uint32 cr, cg, cb;
    Uint32 rmask, gmask, bmask, rest;
    Uint32 rshift, gshift, bshift;
    // The usual formats hold their channels a byte apart: the outer two are
    // then mixed at once, 16 bits apart (a mix never passes 16 bits).
    bool bytes;
    Uint32 over;
};

GlowInk glow_ink(const SDL_PixelFormat* f, Color color) {
    GlowInk ink{};
    ink.cr = Uint32(color[0]), ink.cg = Uint32(color[1]), ink.cb = Uint32(color[2]);
    ink.rmask = f->Rmask, ink.gmask = f->Gmask, ink.bmask = f->Bmask;
    ink.rest = ~(ink.rmask | ink.gmask | ink.bmask);
    ink.rshift = f->Rshift, ink.gshift = f->Gshift, ink.bshift = f->Bshift;
    ink.bytes = ink.rmask == 0xFFu << ink.rshift && ink.gmask == 0xFFu << ink.gshift &&
                ink.bmask == 0xFFu << ink.bshift &&
                (1u << ink.rshift | 1u << ink.gshift | 1u << ink.bshift) == (1u | 1u << 8 | 1u << 16);
    ink.over = ink.cr << ink.rshift | ink.cg << ink.gshift | ink.cb << ink.bshift;
    return ink;
}

// The weights along a row, by each pixel's distance from the middle: pixel
// k of the row is `first + k` from it.
struct Along {
    const Uint32* by_distance;
    int first;
    Uint32 operator[](int k) const { return by_distance[std::abs(first + k)]; }
};

#ifdef __SSE2__
// Four pixels of a byte-channel row at once, each channel mixed as the
// loop below mixes it: (under * (256 - a) + ink * a) >> 8 fits 16 bits, so
// eight channels go in one register; the bytes outside the colour are kept.
// Returns how many pixels it did (a multiple of four).
// The weights of pixels k to k + 3: read straight from the distances on the
// middle's right, reversed on its left, one by one where they meet.
__m128i weights_of_four(const Along& along, int k) {
    const int d = along.first + k;
    if (d >= 0) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(along.by_distance + d));
    if (d + 3 <= 0)
        return _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(along.by_distance - d - 3)), 0x1B);
    return _mm_set_epi32(static_cast<int>(along[k + 3]), static_cast<int>(along[k + 2]),
                         static_cast<int>(along[k + 1]), static_cast<int>(along[k]));
}

int blend_row_by_fours(Uint32* row, const Along& along, int n, Uint32 over, Uint32 rest) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256), keep = _mm_set1_epi32(static_cast<int>(rest));
    const __m128i ink = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(over)), zero);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i w = weights_of_four(along, k);
        const __m128i w16 = _mm_packs_epi32(w, w);            // weights are at most 256
        const __m128i pairs = _mm_unpacklo_epi16(w16, w16);   // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i wa = _mm_unpacklo_epi32(pairs, pairs);  // w0 on pixel 0's four channels, w1 on pixel 1's
        const __m128i wb = _mm_unpackhi_epi32(pairs, pairs);
        const auto mix = [&](__m128i under, __m128i a) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(under, _mm_sub_epi16(full, a)), _mm_mullo_epi16(ink, a)), 8);
        };
        const __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(px, zero), wa), mix(_mm_unpackhi_epi8(px, zero), wb));
        const __m128i out = _mm_or_si128(_mm_andnot_si128(keep, mixed), _mm_and_si128(px, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), out);
    }
    return k;
}
#endif

// Mixes the ink into `n` pixels of a row, each by its weight in `along`
// (of 256); a weight of 0 leaves the pixel as it is.
void blend_row(Uint32* row, const Along& along, int n, const GlowInk& ink) {
    // In locals: the pixel stores could otherwise be the ink's fields, read again each time.
    const Uint32 over = ink.over, rest = ink.rest;
    if (ink.bytes) {
        const Uint32 outer = 0xFF00FFu, middle = 0x00FF00u;
        int k = 0;
#ifdef __SSE2__
        k = blend_row_by_fours(row, along, n, over, rest);
#endif
        for (; k < n; ++k) {
            const Uint32 a = along[k], px = row[k];
            const Uint32 o = (((px & outer) * (256 - a) + (over & outer) * a) >> 8) & outer;
            const Uint32 m = (((px & middle) * (256 - a) + (over & middle) * a) >> 8) & middle;
            row[k] = (px & rest) | o | m;
        }
        return;
    }
    const Uint32 rmask = ink.rmask, gmask = ink.gmask, bmask = ink.bmask;
    const Uint32 rshift = ink.rshift, gshift = ink.gshift, bshift = ink.bshift;
    const Uint32 cr = ink.cr, cg = ink.cg, cb = ink.cb;
    for (int k = 0; k < n; ++k) {
        const Uint32 a = along[k];
        if (a == 0) continue;  // the pixel as it is
        const Uint32 px = row[k];
        auto mix = [&](Uint32 mask, Uint32 shift, Uint32 colour) {
            const Uint32 under = (px & mask) >> shift;
            return ((under * (256 - a) + colour * a) >> 8) << shift;
        };
        row[k] = (px & rest) | mix(rmask, rshift, cr) | mix(gmask, gshift, cg) | mix(bmask, bshift, cb);
    }
}

// The weights of a row `dy2` (squared) from the middle, walked outwards up to
// `reach` pixels; returns how many are lit (the weights past them are 0).
int row_weights(long long dy2, long long inside, double r2, double strength, const std::vector<long long>& drops,
                std::vector<Uint32>& weights) {
    const int reach = static_cast<int>(weights.size()) - 1;
    Uint32 v = glow_weight(dy2, r2, strength);
    int lit = 0;
    for (; lit <= reach; ++lit) {
        const long long s = dy2 + static_cast<long long>(lit) * lit;
        if (s >= inside) break;
        while (v > 0 && s >= drops[v]) --v;
        weights[static_cast<size_t>(lit)] = v;
    }
    return lit;
}

}  // namespace

void glow_at(SDL_Surface* dst, SDL_Point c, int radius, Color color, double strength) {
    if (dst->format->BytesPerPixel != 4 || radius <= 0) return;
    SDL_Rect clip;
    SDL_GetClipRect(dst, &clip);
    const int y0 = std::max(c.y - radius, clip.y), y1 = std::min(c.y + radius, clip.y + clip.h - 1);
    const int x0 = std::max(c.x - radius, clip.x), x1 = std::min(c.x + radius, clip.x + clip.w - 1);
    if (y0 > y1 || x0 > x1) return;
    const long long inside = static_cast<long long>(radius) * radius;  // squared distances below it are lit
    const double r2 = static_cast<double>(inside);
    const std::vector<long long> drops = weight_drops(inside, r2, strength);
    const GlowInk ink = glow_ink(dst->format, color);
    const int reach = std::max(c.x - x0, x1 - c.x);
    std::vector<Uint32> weights(static_cast<size_t>(reach) + 1);
    SDL_LockSurface(dst);
    // Each row walked outwards from its middle; the rows as far above the
    // middle as below share their weights.
    const int farthest = std::max(c.y - y0, y1 - c.y);
    for (int dy = std::max(0, std::max(y0 - c.y, c.y - y1)); dy <= farthest; ++dy) {
        const long long dy2 = static_cast<long long>(dy) * dy;
        if (dy2 >= inside) break;
        const int lit = row_weights(dy2, inside, r2, strength, drops, weights);
        const int from = std::max(x0, c.x - lit + 1), to = std::min(x1, c.x + lit - 1);
        if (from > to) continue;
        for (int side = 0; side < (dy == 0 ? 1 : 2); ++side) {
            const int y = side == 0 ? c.y - dy : c.y + dy;
            if (y < y0 || y > y1) continue;
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + from;
            blend_row(row, Along{weights.data(), from - c.x}, to - from + 1, ink);
        }
    }
    SDL_UnlockSurface(dst);
}

void sparkle_at(SDL_Surface* dst, SDL_Point c, int size, Color color, double strength) {
    if (dst->format->BytesPerPixel != 4 || size <= 0) return;
    SDL_LockSurface(dst);
    for (int k = -size; k <= size; ++k) {
        // Dividing by size + 1 keeps the tips visible: for size 3 the steps outwards from the
        // centre weigh 1, 0.75, 0.5 and 0.25 of the strength.
        const double a = strength * (1 - std::abs(k) / double(size + 1));
        for (int w = -1; w <= 1; ++w) {
            const double aw = w == 0 ? a : a * 0.4;
            blend_pixel(dst, c.x + k, c.y + w, color, aw);
            // The vertical arm skips its middle, which the horizontal arm has already painted;
            // otherwise the centre pixel would be blended twice.
            if (k != 0) blend_pixel(dst, c.x + w, c.y + k, color, aw);
        }
    }
    SDL_UnlockSurface(dst);
}

// The same at output pixels on the frame's sharp picture, inside the frame's clip.
template <typename Draw>
void on_sharp_picture(SDL_Surface* frame, SDL_Point c, int size, Draw draw) {
    const SharpPicture* sharp = sharp_picture_of(frame);
    if (!sharp) return;
    SDL_Rect clip;
    SDL_GetClipRect(frame, &clip);
    const Area mapped_clip = sharp->map({clip.x, clip.y, clip.w, clip.h});
    const SDL_Rect out_clip{mapped_clip.x, mapped_clip.y, mapped_clip.w, mapped_clip.h};
    // The painters read the clip from the surface they are given, so the frame's clip has to be
    // carried over to this one.
    SDL_SetClipRect(sharp->surface, &out_clip);
    const Area at = sharp->map({c.x, c.y, 1, 1});
    // One frame pixel covers a block here, and its middle becomes the centre: a 3 x 3 block at
    // (30, 30) gives (31, 31). A size of 5 at scale 1.5 rounds to 8.
    draw(sharp->surface, SDL_Point{at.x + at.w / 2, at.y + at.h / 2}, static_cast<int>(std::lround(size * sharp->scale)));
}

}  // namespace

void draw_glow(SDL_Surface* dst, SDL_Point c, int radius, Color color, double strength) {
    if (frame_hidden(dst)) return;
    const SDL_Rect square{c.x - radius, c.y - radius, 2 * radius + 1, 2 * radius + 1};
    // Reported before painting, so that drawings still waiting end up under the glow and not over
    // it.
    frame_written(dst, &square);
    glow_at(dst, c, radius, color, strength);
    on_sharp_picture(dst, c, radius, [&](SDL_Surface* s, SDL_Point at, int r) { glow_at(s, at, r, color, strength); });
}

void draw_sparkle(SDL_Surface* dst, SDL_Point c, int size, Color color, double strength) {
    if (frame_hidden(dst)) return;
    // One pixel wider on each side than the arms reach: size 3 spans 7 pixels and reports 9.
    const SDL_Rect cross{c.x - size - 1, c.y - size - 1, 2 * size + 3, 2 * size + 3};
    frame_written(dst, &cross);
    sparkle_at(dst, c, size, color, strength);
    on_sharp_picture(dst, c, size, [&](SDL_Surface* s, SDL_Point at, int n) { sparkle_at(s, at, n, color, strength); });
}

}  // namespace qc
