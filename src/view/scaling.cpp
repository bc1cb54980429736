#include "view/scaling.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qc {

namespace {

// Where SDL_BlitScaled reads and writes: its clipping, step by step in
// doubles as SDL 2 does it, so that the rounding is the same. False when
// nothing is drawn.
bool nearest_rects(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, const SDL_Rect* at, SDL_Rect& from,
                   SDL_Rect& to) {
    const int src_w = part ? part->w : src->w, src_h = part ? part->h : src->h;
    const int dst_w = at ? at->w : dst->w, dst_h = at ? at->h : dst->h;
    const double kw = double(dst_w) / src_w, kh = double(dst_h) / src_h;
    double dx0 = at ? at->x : 0, dy0 = at ? at->y : 0;
    double dx1 = dx0 + dst_w, dy1 = dy0 + dst_h;
    double sx0 = part ? part->x : 0, sy0 = part ? part->y : 0;
    double sx1 = sx0 + src_w, sy1 = sy0 + src_h;
    if (part) {
        if (sx0 < 0) dx0 -= sx0 * kw, sx0 = 0;
        if (sx1 > src->w) dx1 -= (sx1 - src->w) * kw, sx1 = src->w;
        if (sy0 < 0) dy0 -= sy0 * kh, sy0 = 0;
        if (sy1 > src->h) dy1 -= (sy1 - src->h) * kh, sy1 = src->h;
    }
    const SDL_Rect& clip = dst->clip_rect;
    dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
    if (dx0 < 0) sx0 -= dx0 / kw, dx0 = 0;
    if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / kw, dx1 = clip.w;
    if (dy0 < 0) sy0 -= dy0 / kh, dy0 = 0;
    if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / kh, dy1 = clip.h;
    dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
    const auto round = [](double v) { return static_cast<int>(SDL_round(v)); };
    from = {round(sx0), round(sy0), round(sx1 - sx0), round(sy1 - sy0)};
    to = {round(dx0), round(dy0), round(dx1 - dx0), round(dy1 - dy0)};
    const SDL_Rect whole{0, 0, src->w, src->h};
    SDL_IntersectRect(&whole, &from, &from);
    SDL_IntersectRect(&clip, &to, &to);
    return to.w > 0 && to.h > 0 && from.w > 0 && from.h > 0;
}

// Whether the blit below does what SDL_BlitScaled would: a plain blend of an
// ARGB picture, unmodulated and unlocked, onto the window's RGB format, at
// another size.
bool nearest_blit_applies(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, const SDL_Rect* at) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255, r = 255, g = 255, b = 255;
    if (SDL_GetSurfaceBlendMode(src, &mode) != 0) return false;
    SDL_GetSurfaceAlphaMod(src, &alpha);
    SDL_GetSurfaceColorMod(src, &r, &g, &b);
    const int src_w = part ? part->w : src->w, src_h = part ? part->h : src->h;
    const int dst_w = at ? at->w : dst->w, dst_h = at ? at->h : dst->h;
    return !(mode != SDL_BLENDMODE_BLEND || alpha != 255 || r != 255 || g != 255 || b != 255 || SDL_HasColorKey(src) ||
             src->format->format != SDL_PIXELFORMAT_ARGB8888 || dst->format->format != SDL_PIXELFORMAT_RGB888 ||
             (src->flags & SDL_RLEACCEL) || SDL_MUSTLOCK(dst) || src->locked || dst->locked ||
             (dst_w == src_w && dst_h == src_h) || src_w <= 0 || src_h <= 0);
}

// One source pixel blended over one destination pixel, as SDL does it.
Uint32 blend_over(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    // SDL writes every pixel back without its unused top byte.
    if (a == 255) return s & 0xFFFFFFu;
    if (a == 0) return d & 0xFFFFFFu;
    const auto mix = [&](int shift) {
        const Uint32 sc = (((s >> shift) & 0xFFu) * a) / 255, dc = (d >> shift) & 0xFFu;
        return (sc + ((255 - a) * dc) / 255) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

#ifdef __SSE2__
// x / 255, exact for every x up to 255 * 255, in each 16-bit lane.
__m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two source pixels over two destination pixels, as blend_over does each:
// every channel at once in 16-bit lanes (the products stay below 2^16).
__m128i blend_two(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(div255(_mm_mullo_epi16(s, a)), div255(_mm_mullo_epi16(d, ia)));
}

// blend_over along a row of `n` pixels, four at a time; returns how many it did.
int blend_by_fours(const Uint32* in, const int* columns, Uint32* out, int n) {
    const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0xFFFFFF);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_set_epi32(static_cast<int>(in[columns[x + 3]]), static_cast<int>(in[columns[x + 2]]),
                                        static_cast<int>(in[columns[x + 1]]), static_cast<int>(in[columns[x]]));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        // Four opaque pixels are copied, four clear ones leave what lies below,
        // as the mix would (most of a picture is one or the other).
        const __m128i alphas = _mm_srli_epi32(s, 24);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_set1_epi32(255)));
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero));
        if (opaque == 0xFFFF || clear == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(opaque == 0xFFFF ? s : d, colour));
            continue;
        }
        const __m128i lo = blend_two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend_two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    return x;
}
#endif

// Scales `from` of `src` onto `to` of `dst`, nearest neighbour, with SDL's
// stepping: 16.16 fixed point, starting half a step in.
void scale_nearest(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to) {
    const Uint32 incy = (static_cast<Uint32>(from.h) << 16) / static_cast<Uint32>(to.h);
    const Uint32 incx = (static_cast<Uint32>(from.w) << 16) / static_cast<Uint32>(to.w);
    std::vector<int> columns(static_cast<size_t>(to.w));
    for (Uint32 k = 0, pos = incx / 2; k < columns.size(); ++k, pos += incx) columns[k] = static_cast<int>(pos >> 16);
    const auto* src_base = static_cast<const Uint8*>(src->pixels) + from.y * src->pitch + from.x * 4;
    auto* dst_base = static_cast<Uint8*>(dst->pixels) + to.y * dst->pitch + to.x * 4;
    Uint32 posy = incy / 2;
    for (int y = 0; y < to.h; ++y, posy += incy) {
        const auto* in = reinterpret_cast<const Uint32*>(src_base + static_cast<int>(posy >> 16) * src->pitch);
        auto* out = reinterpret_cast<Uint32*>(dst_base + y * dst->pitch);
        int x = 0;
#ifdef __SSE2__
        x = blend_by_fours(in, columns.data(), out, to.w);
#endif
        for (; x < to.w; ++x) out[x] = blend_over(in[columns[static_cast<size_t>(x)]], out[x]);
    }
}

// SDL stretches no paletted picture (a text on its own background) onto
// another format: such a picture is stretched from a 32-bit copy, drawn its way.
int blit_indexed_scaled(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at) {
    SurfacePtr copy(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!copy) return -1;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_GetSurfaceAlphaMod(src, &alpha);
    SDL_SetSurfaceBlendMode(copy.get(), mode);
    SDL_SetSurfaceAlphaMod(copy.get(), alpha);
    return SDL_BlitScaled(copy.get(), part, dst, at);
}

}  // namespace

int blit_nearest(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at) {
    if (src && dst && SDL_ISPIXELFORMAT_INDEXED(src->format->format) && !SDL_ISPIXELFORMAT_INDEXED(dst->format->format))
        return blit_indexed_scaled(src, part, dst, at);
    if (!src || !dst || !nearest_blit_applies(src, part, dst, at)) return SDL_BlitScaled(src, part, dst, at);
    SDL_Rect from, to;
    if (!nearest_rects(src, part, dst, at, from, to)) {
        if (at) *at = to;
        return 0;
    }
    if (from.w > SDL_MAX_SINT16 || from.h > SDL_MAX_SINT16 || to.w > SDL_MAX_UINT16 || to.h > SDL_MAX_UINT16)
        return SDL_BlitScaled(src, part, dst, at);
    if (at) *at = to;
    scale_nearest(src, from, dst, to);
    return 0;
}

int fill_pixels(SDL_Surface* dst, const SDL_Rect* r, Uint32 pixel) {
    if (!dst || dst->format->BytesPerPixel != 4 || SDL_MUSTLOCK(dst) || !dst->pixels) return SDL_FillRect(dst, r, pixel);
    SDL_Rect at = dst->clip_rect;
    if (r && !SDL_IntersectRect(r, &dst->clip_rect, &at)) return 0;
    for (int y = at.y; y < at.y + at.h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + at.x;
        std::fill(row, row + at.w, pixel);
    }
    return 0;
}

namespace {

// Whether SDL would copy `src` onto `dst` byte for byte: one 32-bit format,
// nothing blended, keyed, modulated or run-length encoded, nothing locked.
bool plain_copy(SDL_Surface* src, SDL_Surface* dst) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 0, r = 0, g = 0, b = 0;
    if (SDL_GetSurfaceBlendMode(src, &mode) != 0 || mode != SDL_BLENDMODE_NONE) return false;
    SDL_GetSurfaceAlphaMod(src, &alpha);
    SDL_GetSurfaceColorMod(src, &r, &g, &b);
    return alpha == 255 && r == 255 && g == 255 && b == 255 && !SDL_HasColorKey(src) &&
           src->format->format == dst->format->format && src->format->BytesPerPixel == 4 &&
           !(src->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(src) && !SDL_MUSTLOCK(dst) && !src->locked &&
           !dst->locked && src->pixels && dst->pixels && src != dst;
}

}  // namespace

int blit_pixels(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at) {
    if (!src || !dst || !plain_copy(src, dst)) return SDL_BlitSurface(src, part, dst, at);
    SDL_Rect whole_dst{0, 0, dst->w, dst->h};
    SDL_Rect& to = at ? *at : whole_dst;
    // SDL_UpperBlit's clipping: the part within the picture, then its place within the clip.
    int sx = 0, sy = 0, w = src->w, h = src->h;
    if (part) {
        sx = part->x, sy = part->y, w = part->w, h = part->h;
        if (sx < 0) w += sx, to.x -= sx, sx = 0;
        if (sy < 0) h += sy, to.y -= sy, sy = 0;
        w = std::min(w, src->w - sx);
        h = std::min(h, src->h - sy);
    }
    const SDL_Rect& clip = dst->clip_rect;
    if (const int dx = clip.x - to.x; dx > 0) w -= dx, to.x += dx, sx += dx;
    if (const int dx = to.x + w - clip.x - clip.w; dx > 0) w -= dx;
    if (const int dy = clip.y - to.y; dy > 0) h -= dy, to.y += dy, sy += dy;
    if (const int dy = to.y + h - clip.y - clip.h; dy > 0) h -= dy;
    if (w <= 0 || h <= 0) {
        to.w = to.h = 0;
        return 0;
    }
    to.w = w;
    to.h = h;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<Uint8*>(dst->pixels) + (to.y + y) * dst->pitch + to.x * 4,
                    static_cast<const Uint8*>(src->pixels) + (sy + y) * src->pitch + sx * 4, static_cast<size_t>(w) * 4);
    return 0;
}

namespace {

// An ARGB copy of a picture (alpha as the picture has it) scaled to w x h.
SurfacePtr argb_scaled(SurfacePtr argb, bool alpha, int w, int h) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!argb || !out) return nullptr;
    // Filtered with premultiplied colours, so the colour of transparent
    // pixels does not bleed into the edges.
    if (alpha)
        SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
    SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_NONE);
    if (argb->w == w && argb->h == h) SDL_BlitSurface(argb.get(), nullptr, out.get(), nullptr);
    else if (SDL_SoftStretchLinear(argb.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
    if (alpha) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < w; ++x) {
                const Uint32 p = row[x], a = p >> 24;
                if (a == 0 || a == 255) continue;
                const auto un = [&](int shift) { return std::min<Uint32>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
                row[x] = (a << 24) | un(16) | un(8) | un(0);
            }
        }
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_NONE);
    }
    return out;
}

}  // namespace

SurfacePtr smooth_scaled(SDL_Surface* src, int w, int h) {
    if (!src || w <= 0 || h <= 0) return nullptr;
    return argb_scaled(SurfacePtr(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0)),
                       src->format->Amask != 0, w, h);
}

namespace {

// Whether each of the picture's channels is a whole byte of its 32-bit pixels,
// alpha too, with nothing to convert but their order (nothing keyed, encoded
// or locked): what SDL's conversion to ARGB then does is move the bytes.
bool byte_channels(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    const auto whole_byte = [](Uint32 mask, Uint8 shift) { return mask == 0xFFu << shift && shift % 8 == 0; };
    return f->BytesPerPixel == 4 && !f->palette && whole_byte(f->Rmask, f->Rshift) &&
           whole_byte(f->Gmask, f->Gshift) && whole_byte(f->Bmask, f->Bshift) && whole_byte(f->Amask, f->Ashift) &&
           !SDL_HasColorKey(const_cast<SDL_Surface*>(s)) && !(s->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(s) &&
           !s->locked && s->pixels;
}

// The picture's pixels made ARGB where they lie, as SDL would convert them.
void to_argb_in_place(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (f->format == SDL_PIXELFORMAT_ARGB8888) return;
    const Uint32 rs = f->Rshift, gs = f->Gshift, bs = f->Bshift, as = f->Ashift;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x];
            row[x] = ((p >> as) & 0xFFu) << 24 | ((p >> rs) & 0xFFu) << 16 | ((p >> gs) & 0xFFu) << 8 | ((p >> bs) & 0xFFu);
        }
    }
}

// SDL's linear stretch (SDL_SoftStretchLinear, SDL 2.26's SSE2 way) of an opaque
// 24-bit picture into ARGB, to the same pixels, reading the picture a row
// at a time: no 32-bit copy of the whole picture is made (the 4x paper's is
// 31 MB). Its weights are of 128, in 16.16 fixed point steps.
constexpr int kWeightBits = 7;
constexpr Uint32 kWhole = 1u << kWeightBits;

// Where output pixel k of `dst_n` reads the `src_n` source pixels: a start
// and step, and how many at each end are held to the edge pixel.
struct Steps {
    int start = 0, step = 0, left_pad = 0, right_pad = 0;
};

Steps steps_of(int src_n, int dst_n) {
    Steps s;
    s.step = static_cast<int>((static_cast<Uint32>(src_n) << 16) / static_cast<Uint32>(dst_n));
    const int half = 1 << 15;  // the first output pixel's centre, 0.5
    const Sint64 low = static_cast<Sint64>(s.step) * (half & 0xFFFF);
    s.start = static_cast<int>((low + 0x8000) >> 16) - half;
    int sum = s.start;
    for (int k = 0; k < dst_n; ++k, sum += s.step) {
        if (sum < 0) ++s.left_pad;
        else if (static_cast<int>(static_cast<Uint32>(sum) >> 16) > src_n - 2) ++s.right_pad;
    }
    return s;
}

Uint32 weight_of(int sum) { return (static_cast<Uint32>(sum >> (16 - kWeightBits))) & (kWhole - 1); }

// Each byte of four pixels mixed as SDL's SSE2 stretch mixes them: down
// (of 128: `up` above, `down_w` below) and across (`right` of 128), the sums
// kept whole until the end.
Uint32 mix_four(Uint32 a0, Uint32 a1, Uint32 b0, Uint32 b1, Uint32 up, Uint32 down_w, Uint32 right) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto byte = [shift](Uint32 p) { return (p >> shift) & 0xFFu; };
        const Uint32 left = up * byte(a0) + down_w * byte(b0), right_sum = up * byte(a1) + down_w * byte(b1);
        out |= std::min<Uint32>(255, ((kWhole - right) * left + right * right_sum) >> (2 * kWeightBits)) << shift;
    }
    return out;
}

// Row `y` of the 24-bit picture as opaque ARGB words.
void widen_row(const SDL_Surface* s, int y, std::vector<Uint32>& out) {
    const bool rgb = s->format->format == SDL_PIXELFORMAT_RGB24;
    const Uint8* in = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
    for (int x = 0; x < s->w; ++x, in += 3) {
        const Uint32 r = rgb ? in[0] : in[2], g = in[1], b = rgb ? in[2] : in[0];
        out[static_cast<size_t>(x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// One output row from the two source rows it lies between, `below` weighing `w_below` of 128.
void stretch_row(const std::vector<Uint32>& above, const std::vector<Uint32>& below, Uint32 w_below,
                 const Steps& across, int src_w, Uint32* out, int dst_w) {
    const Uint32 w_above = kWhole - w_below;
    const auto at = [&](int x, Uint32 w_right) {
        const auto k = static_cast<size_t>(x);
        return mix_four(above[k], above[k + 1], below[k], below[k + 1], w_above, w_below, w_right);
    };
    int k = 0;
    for (; k < across.left_pad; ++k) out[k] = at(0, 0);
    int sum = across.start + across.left_pad * across.step;
    for (const int middle_end = dst_w - across.right_pad; k < middle_end; ++k, sum += across.step)
        out[k] = at(static_cast<int>(static_cast<Uint32>(sum) >> 16), weight_of(sum));
    for (; k < dst_w; ++k) out[k] = at(src_w - 2, kWhole);
}

// The opaque 24-bit `src` stretched over all of the ARGB `out`, as SDL stretches its ARGB copy.
void stretch_24_bit(const SDL_Surface* src, SDL_Surface* out) {
    const Steps down = steps_of(src->h, out->h), across = steps_of(src->w, out->w);
    std::vector<Uint32> above(static_cast<size_t>(src->w)), below(static_cast<size_t>(src->w));
    int above_y = -1, below_y = -1;
    int sum = down.start;
    for (int y = 0; y < out->h; ++y, sum += down.step) {
        const bool inside = !(y < down.left_pad || y > out->h - 1 - down.right_pad);
        const int row = inside ? static_cast<int>(static_cast<Uint32>(sum) >> 16) : (y < down.left_pad ? 0 : src->h - 1);
        const int next = inside ? row + 1 : row;
        if (row != above_y) {
            if (row == below_y) std::swap(above, below), std::swap(above_y, below_y);
            else widen_row(src, row, above), above_y = row;
        }
        if (next != below_y) {
            if (next == above_y) below = above;
            else widen_row(src, next, below);
            below_y = next;
        }
        auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y) * static_cast<size_t>(out->pitch));
        stretch_row(above, below, inside ? weight_of(sum) : 0, across, src->w, line, out->w);
    }
}

// Whether `src` is an opaque 24-bit picture the stretch above takes, to w x h:
// where SDL stretches with SSE2, whose sums the stretch above keeps.
bool stretches_24_bit(const SDL_Surface* src, int w, int h) {
#ifndef __SSE2__
    return false;
#endif
    if (!SDL_HasSSE2()) return false;
    const Uint32 f = src->format->format;
    return (f == SDL_PIXELFORMAT_RGB24 || f == SDL_PIXELFORMAT_BGR24) && !SDL_HasColorKey(const_cast<SDL_Surface*>(src)) &&
           !(src->flags & SDL_RLEACCEL) && !SDL_MUSTLOCK(src) && src->pixels && src->w >= 2 && src->h >= 2 &&
           (src->w != w || src->h != h) && src->w <= SDL_MAX_UINT16 && src->h <= SDL_MAX_UINT16 && w <= SDL_MAX_UINT16 &&
           h <= SDL_MAX_UINT16;
}

}  // namespace

SurfacePtr smooth_scaled(SurfacePtr src, int w, int h) {
    if (!src || w <= 0 || h <= 0) return nullptr;
    const bool alpha = src->format->Amask != 0;
    // A decoded raster with alpha is made ARGB in its own pixels: a converted
    // copy beside it doubled what it takes (the 4x quibbet's is 8 MB).
    if (byte_channels(src.get()))
        if (SurfacePtr view{SDL_CreateRGBSurfaceWithFormatFrom(src->pixels, src->w, src->h, 32, src->pitch,
                                                               SDL_PIXELFORMAT_ARGB8888)}) {
            to_argb_in_place(src.get());
            return argb_scaled(std::move(view), alpha, w, h);
        }
    // An opaque 24-bit raster (the paper's) is stretched from its own rows.
    if (stretches_24_bit(src.get(), w, h)) {
        SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!out) return nullptr;
        stretch_24_bit(src.get(), out.get());
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_NONE);
        return out;
    }
    SurfacePtr argb(SDL_ConvertSurfaceFormat(src.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    src.reset();
    return argb_scaled(std::move(argb), alpha, w, h);
}

}  // namespace qc
