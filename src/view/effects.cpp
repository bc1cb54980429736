#include "view/effects.h"

#include <algorithm>
#include <cmath>

#include "view/frame_output.h"

namespace qc {

namespace {

bool copy_into(SurfacePtr& copy, SDL_Surface* from) {
    if (!copy || copy->w != from->w || copy->h != from->h || copy->format->format != from->format->format)
        copy.reset(SDL_CreateRGBSurfaceWithFormat(0, from->w, from->h, from->format->BitsPerPixel,
                                                  from->format->format));
    return copy && SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE) == 0 &&
           SDL_BlitSurface(from, nullptr, copy.get(), nullptr) == 0;
}

}  // namespace

void KeptFrame::keep(SDL_Surface* from) {
    valid = copy_into(copy, from);
    const SharpPicture* sharp = sharp_picture_of(from);
    if (!sharp || !copy_into(sharp_copy, sharp->surface)) sharp_copy.reset();
}

void KeptFrame::put_back(SDL_Surface* to) const {
    if (!valid) return;
    SDL_SetSurfaceBlendMode(copy.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(copy.get(), nullptr, to, nullptr);
    const SharpPicture* sharp = sharp_picture_of(to);
    if (!sharp || !sharp_copy || sharp_copy->w != sharp->surface->w || sharp_copy->h != sharp->surface->h) return;
    SDL_SetSurfaceBlendMode(sharp_copy.get(), SDL_BLENDMODE_NONE);
    SDL_SetClipRect(sharp->surface, nullptr);
    SDL_BlitSurface(sharp_copy.get(), nullptr, sharp->surface, nullptr);
}

void KeptFrame::drop() {
    copy.reset();
    sharp_copy.reset();
    valid = false;
}

double progress(double now, double start, double length) { return (now - start) / length; }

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
    if (a <= 0 || x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) return;
    auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + x;
    Uint8 r, g, b;
    SDL_GetRGB(*px, dst->format, &r, &g, &b);
    a = std::min(a, 1.0);
    auto mix = [a](Uint8 under, int over) { return static_cast<Uint8>(std::lround(under + (over - under) * a)); };
    *px = SDL_MapRGB(dst->format, mix(r, color[0]), mix(g, color[1]), mix(b, color[2]));
}

void glow_at(SDL_Surface* dst, SDL_Point c, int radius, Color color, double strength) {
    if (dst->format->BytesPerPixel != 4 || radius <= 0) return;
    const SDL_PixelFormat* f = dst->format;
    SDL_Rect clip;
    SDL_GetClipRect(dst, &clip);
    const int y0 = std::max(c.y - radius, clip.y), y1 = std::min(c.y + radius, clip.y + clip.h - 1);
    const int x0 = std::max(c.x - radius, clip.x), x1 = std::min(c.x + radius, clip.x + clip.w - 1);
    const double r2 = double(radius) * radius;
    // Straight on the channels (the window's 32-bit format): a glow covers
    // a hundred thousand pixels, too many for SDL_GetRGB/SDL_MapRGB each.
    const Uint32 cr = Uint32(color[0]), cg = Uint32(color[1]), cb = Uint32(color[2]);
    SDL_LockSurface(dst);
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        const double dy2 = double(y - c.y) * (y - c.y);
        for (int x = x0; x <= x1; ++x) {
            const double d2 = (dy2 + double(x - c.x) * (x - c.x)) / r2;
            if (d2 >= 1) continue;
            const Uint32 a = static_cast<Uint32>(std::min(1.0, strength * (1 - d2)) * 256);
            const Uint32 px = row[x];
            auto mix = [&](Uint32 mask, Uint32 shift, Uint32 over) {
                const Uint32 under = (px & mask) >> shift;
                return ((under * (256 - a) + over * a) >> 8) << shift;
            };
            row[x] = (px & ~(f->Rmask | f->Gmask | f->Bmask)) | mix(f->Rmask, f->Rshift, cr) |
                     mix(f->Gmask, f->Gshift, cg) | mix(f->Bmask, f->Bshift, cb);
        }
    }
    SDL_UnlockSurface(dst);
}

void sparkle_at(SDL_Surface* dst, SDL_Point c, int size, Color color, double strength) {
    if (dst->format->BytesPerPixel != 4 || size <= 0) return;
    SDL_LockSurface(dst);
    for (int k = -size; k <= size; ++k) {
        const double a = strength * (1 - std::abs(k) / double(size + 1));
        for (int w = -1; w <= 1; ++w) {
            const double aw = w == 0 ? a : a * 0.4;
            blend_pixel(dst, c.x + k, c.y + w, color, aw);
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
    SDL_SetClipRect(sharp->surface, &out_clip);
    const Area at = sharp->map({c.x, c.y, 1, 1});
    draw(sharp->surface, SDL_Point{at.x + at.w / 2, at.y + at.h / 2}, static_cast<int>(std::lround(size * sharp->scale)));
}

}  // namespace

void draw_glow(SDL_Surface* dst, SDL_Point c, int radius, Color color, double strength) {
    if (frame_hidden(dst)) return;
    glow_at(dst, c, radius, color, strength);
    on_sharp_picture(dst, c, radius, [&](SDL_Surface* s, SDL_Point at, int r) { glow_at(s, at, r, color, strength); });
}

void draw_sparkle(SDL_Surface* dst, SDL_Point c, int size, Color color, double strength) {
    if (frame_hidden(dst)) return;
    sparkle_at(dst, c, size, color, strength);
    on_sharp_picture(dst, c, size, [&](SDL_Surface* s, SDL_Point at, int n) { sparkle_at(s, at, n, color, strength); });
}

}  // namespace qc
