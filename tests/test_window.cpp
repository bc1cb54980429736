// The window at any size: the frame fitted with its shape kept, every click
// mapped back to the frame point it shows (nothing on the bars), the first
// size a start picks, the remembered placement with its checks, fullscreen
// and back, a hidden window, and a frame drawn sharp at 2x.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "model/preferences.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/stock_app.h"
#include "screens/chart_screen.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"
#include "view/box_gui.h"
#include "view/effects.h"
#include "view/frame_output.h"
#include "view/frame_record.h"
#include "view/rects.h"
#include "view/sharp_mirror.h"
#include "view/stock_chart.h"

namespace qc {
namespace {

constexpr int kW = 1200, kH = 600;

// ---------------------------------------------------------------- the arithmetic

TEST(WindowFit, TheFrameKeepsItsShapeBetweenEvenBars) {
    struct Case {
        int out_w, out_h;
        Area shown;
    };
    const Case cases[] = {
        {1200, 600, {0, 0, 1200, 600}},    {2400, 1200, {0, 0, 2400, 1200}}, {1300, 600, {50, 0, 1200, 600}},
        {1200, 700, {0, 50, 1200, 600}},   {1920, 1080, {0, 60, 1920, 960}}, {3840, 2160, {0, 120, 3840, 1920}},
        {1024, 600, {0, 44, 1024, 512}},   {601, 300, {0, 0, 600, 300}},      {600, 301, {0, 0, 600, 300}},
        {1366, 768, {0, 42, 1366, 683}},   {2560, 1600, {0, 160, 2560, 1280}}, {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
        const Area a = fit_frame(c.out_w, c.out_h, kW, kH);
        EXPECT_EQ(a, c.shown);
        // Bars on either side differ by a pixel at most.
        EXPECT_LE(std::abs((c.out_w - a.x - a.w) - a.x), 1);
        EXPECT_LE(std::abs((c.out_h - a.y - a.h) - a.y), 1);
    }
}

TEST(WindowFit, EveryOutputPixelMapsToTheFramePixelDrawnThere) {
    // Whatever the size, a click reaches exactly the frame pixel whose
    // picture covers the clicked pixel, and a bar reaches none.
    for (const auto& [out_w, out_h] : std::vector<std::pair<int, int>>{
             {1200, 600}, {2400, 1200}, {1920, 1080}, {1024, 600}, {1366, 768}, {3840, 2160}, {700, 900}, {1801, 901}}) {
        SCOPED_TRACE(std::to_string(out_w) + "x" + std::to_string(out_h));
        const Area shown = fit_frame(out_w, out_h, kW, kH);
        std::vector<int> owner_x(static_cast<size_t>(out_w), -1), owner_y(static_cast<size_t>(out_h), -1);
        for (int fx = 0; fx < kW; ++fx) {
            const Area o = frame_to_output(shown, {fx, 0, 1, 1}, kW, kH);
            for (int px = o.x; px < o.x + o.w; ++px) owner_x[static_cast<size_t>(px)] = fx;
        }
        for (int fy = 0; fy < kH; ++fy) {
            const Area o = frame_to_output(shown, {0, fy, 1, 1}, kW, kH);
            for (int py = o.y; py < o.y + o.h; ++py) owner_y[static_cast<size_t>(py)] = fy;
        }
        int mismatches = 0;
        for (int px = 0; px < out_w; ++px) {
            const auto f = output_to_frame(shown, px, shown.y + shown.h / 2, kW, kH);
            mismatches += f[0] != owner_x[static_cast<size_t>(px)];
        }
        for (int py = 0; py < out_h; ++py) {
            const auto f = output_to_frame(shown, shown.x + shown.w / 2, py, kW, kH);
            mismatches += f[1] != owner_y[static_cast<size_t>(py)];
        }
        EXPECT_EQ(mismatches, 0);
        // A bar maps to no frame point at all.
        if (shown.x > 0) {
            EXPECT_EQ(output_to_frame(shown, shown.x - 1, out_h / 2, kW, kH)[0], -1);
        }
        if (shown.y > 0) {
            EXPECT_EQ(output_to_frame(shown, out_w / 2, shown.y - 1, kW, kH)[1], -1);
        }
        EXPECT_EQ(output_to_frame(shown, shown.x + shown.w, out_h / 2, kW, kH)[0], -1);
    }
}

// A picture of every kind of pixel: opaque, clear and half seen, in varied colours.
SurfacePtr mottled(int w, int h, Uint32 seed) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const Uint32 kind = (seed >> 28) % 4, alpha = kind == 0 ? 0 : kind == 1 ? 255 : (seed >> 20) & 0xFF;
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = alpha << 24 | (seed & 0xFFFFFF);
        }
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    return s;
}

TEST(WindowFit, APictureStretchedOverTheFrameLeavesSDLsOwnPixels) {
    struct Case {
        const char* what;
        int src_w, src_h;
        SDL_Rect part;  // w 0: the whole picture
        SDL_Rect at;
        SDL_Rect clip;  // w 0: none
        Uint8 alpha;
    };
    const Case cases[] = {
        {"squashed: wider and lower", 80, 60, {}, {10, 20, 85, 54}, {}, 255},
        {"enlarged", 30, 20, {}, {5, 5, 97, 61}, {}, 255},
        {"shrunk", 90, 70, {}, {0, 0, 41, 33}, {}, 255},
        {"a part of it", 80, 60, {7, 9, 50, 31}, {3, 4, 77, 50}, {}, 255},
        {"a part reaching past it", 40, 30, {-5, -3, 50, 40}, {10, 10, 75, 52}, {}, 255},
        {"cut by the clip on every side", 80, 60, {}, {-7, -9, 130, 101}, {11, 13, 71, 57}, 255},
        {"past the surface's edges", 80, 60, {}, {90, 70, 60, 50}, {}, 255},
        {"outside the clip", 80, 60, {}, {0, 0, 40, 30}, {60, 60, 20, 20}, 255},
        {"faded (left to SDL)", 80, 60, {}, {10, 20, 85, 54}, {}, 128},
        {"enlarged into runs of clear and of opaque pixels", 12, 10, {}, {2, 3, 110, 90}, {}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr picture = mottled(c.src_w, c.src_h, 7);
        SDL_SetSurfaceAlphaMod(picture.get(), c.alpha);
        // The same RGB surface twice, its unused top bytes not all clear.
        SurfacePtr ours(SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_RGB888));
        SurfacePtr sdls(SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_RGB888));
        SurfacePtr below = mottled(120, 100, 99);
        std::memcpy(ours->pixels, below->pixels, static_cast<size_t>(below->pitch) * below->h);
        std::memcpy(sdls->pixels, below->pixels, static_cast<size_t>(below->pitch) * below->h);
        for (SDL_Surface* s : {ours.get(), sdls.get()}) SDL_SetClipRect(s, c.clip.w ? &c.clip : nullptr);
        const SDL_Rect* part = c.part.w ? &c.part : nullptr;
        SDL_Rect at_ours = c.at, at_sdls = c.at;
        ASSERT_EQ(blit_nearest(picture.get(), part, ours.get(), &at_ours), 0) << SDL_GetError();
        ASSERT_EQ(SDL_BlitScaled(picture.get(), part, sdls.get(), &at_sdls), 0) << SDL_GetError();
        EXPECT_TRUE(SDL_RectEquals(&at_ours, &at_sdls));
        EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, static_cast<size_t>(ours->pitch) * ours->h), 0);
    }
}

TEST(WindowFit, OurCopyLeavesSDLsOwnPixelsAndPlace) {
    struct Case {
        const char* what;
        Uint32 from_format;
        SDL_BlendMode mode;
        SDL_Rect part;  // w -1: the whole picture
        SDL_Rect at;    // w -1: none (the corner)
        SDL_Rect clip;  // w 0: none
    };
    constexpr Uint32 kRGB = SDL_PIXELFORMAT_RGB888;
    const Case cases[] = {
        {"whole", kRGB, SDL_BLENDMODE_NONE, {0, 0, -1, 0}, {10, 20, 0, 0}, {}},
        {"to the corner", kRGB, SDL_BLENDMODE_NONE, {0, 0, -1, 0}, {0, 0, -1, 0}, {}},
        {"a part", kRGB, SDL_BLENDMODE_NONE, {7, 9, 50, 31}, {3, 4, 0, 0}, {}},
        {"a part reaching past it", kRGB, SDL_BLENDMODE_NONE, {-5, -3, 100, 90}, {10, 10, 0, 0}, {}},
        {"cut by the clip on every side", kRGB, SDL_BLENDMODE_NONE, {0, 0, -1, 0}, {-7, -9, 0, 0}, {11, 13, 71, 57}},
        {"past the surface's edges", kRGB, SDL_BLENDMODE_NONE, {0, 0, -1, 0}, {90, 70, 0, 0}, {}},
        {"outside the clip", kRGB, SDL_BLENDMODE_NONE, {0, 0, -1, 0}, {0, 0, 0, 0}, {100, 90, 20, 10}},
        {"blended (left to SDL)", SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND, {0, 0, -1, 0}, {10, 20, 0, 0}, {}},
        {"another format (left to SDL)", SDL_PIXELFORMAT_BGR888, SDL_BLENDMODE_NONE, {7, 9, 50, 31}, {3, 4, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr mottle = mottled(80, 60, 3);
        SurfacePtr picture(SDL_ConvertSurfaceFormat(mottle.get(), c.from_format, 0));
        SDL_SetSurfaceBlendMode(picture.get(), c.mode);
        SurfacePtr below = mottled(120, 100, 77);
        SurfacePtr ours(SDL_ConvertSurfaceFormat(below.get(), kRGB, 0));
        SurfacePtr sdls(SDL_ConvertSurfaceFormat(below.get(), kRGB, 0));
        for (SDL_Surface* s : {ours.get(), sdls.get()}) SDL_SetClipRect(s, c.clip.w ? &c.clip : nullptr);
        const SDL_Rect* part = c.part.w >= 0 ? &c.part : nullptr;
        SDL_Rect at_ours = c.at, at_sdls = c.at;
        const bool placed = c.at.w >= 0;
        EXPECT_EQ(blit_pixels(picture.get(), part, ours.get(), placed ? &at_ours : nullptr),
                  SDL_BlitSurface(picture.get(), part, sdls.get(), placed ? &at_sdls : nullptr));
        EXPECT_TRUE(SDL_RectEquals(&at_ours, &at_sdls));
        EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, static_cast<size_t>(ours->pitch) * ours->h), 0);
    }
}

TEST(WindowFit, OurFillLeavesSDLsOwnPixels) {
    struct Case {
        const char* what;
        Uint32 format;
        SDL_Rect rect;  // w -1: none (all of it)
        SDL_Rect clip;  // w 0: none
    };
    const Case cases[] = {
        {"all of it", SDL_PIXELFORMAT_RGB888, {0, 0, -1, 0}, {}},
        {"all within the clip", SDL_PIXELFORMAT_RGB888, {0, 0, -1, 0}, {11, 13, 71, 57}},
        {"a part", SDL_PIXELFORMAT_RGB888, {7, 9, 50, 31}, {}},
        {"reaching past every edge", SDL_PIXELFORMAT_RGB888, {-5, -3, 150, 140}, {}},
        {"cut by the clip", SDL_PIXELFORMAT_ARGB8888, {3, 4, 77, 50}, {11, 13, 71, 57}},
        {"outside the clip", SDL_PIXELFORMAT_RGB888, {0, 0, 40, 30}, {60, 60, 20, 20}},
        {"empty", SDL_PIXELFORMAT_RGB888, {10, 10, 0, 5}, {}},
        {"16-bit (left to SDL)", SDL_PIXELFORMAT_RGB565, {7, 9, 50, 31}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr below = mottled(120, 100, 5);
        SurfacePtr ours(SDL_ConvertSurfaceFormat(below.get(), c.format, 0));
        SurfacePtr sdls(SDL_ConvertSurfaceFormat(below.get(), c.format, 0));
        for (SDL_Surface* s : {ours.get(), sdls.get()}) SDL_SetClipRect(s, c.clip.w ? &c.clip : nullptr);
        const SDL_Rect* rect = c.rect.w >= 0 ? &c.rect : nullptr;
        const Uint32 pixel = SDL_MapRGB(ours->format, 200, 100, 50);
        EXPECT_EQ(fill_pixels(ours.get(), rect, pixel), SDL_FillRect(sdls.get(), rect, pixel));
        EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, static_cast<size_t>(ours->pitch) * ours->h), 0);
    }
}

// Drawings at output pixels, each not drawn where a later one sets every
// pixel whatever lies below: the pixels of them all drawn whole, in turn.
TEST(WindowFit, DrawingsUnderALaterCopyLeaveThePixelsOfAllDrawnWhole) {
    struct Drawing {
        enum Kind { Fill, Copy, Blend } kind;
        SDL_Rect at;
    };
    struct Case {
        const char* what;
        std::vector<Drawing> drawings;
        SDL_Rect limit;  // w 0: none
    };
    const Case cases[] = {
        {"a fill, a copy inside it", {{Drawing::Fill, {0, 0, 300, 260}}, {Drawing::Copy, {40, 120, 200, 100}}}, {}},
        {"a copy over all of a fill", {{Drawing::Fill, {20, 20, 200, 200}}, {Drawing::Copy, {10, 10, 260, 240}}}, {}},
        {"a copy past a fill's edges", {{Drawing::Fill, {0, 0, 300, 260}}, {Drawing::Copy, {-30, 220, 300, 80}}}, {}},
        {"a blended picture over a fill", {{Drawing::Fill, {0, 0, 300, 260}}, {Drawing::Blend, {40, 40, 200, 180}}}, {}},
        {"a blend between the fill and the copy",
         {{Drawing::Fill, {0, 0, 300, 260}}, {Drawing::Blend, {10, 10, 250, 200}}, {Drawing::Copy, {60, 50, 150, 120}},
          {Drawing::Blend, {100, 30, 150, 200}}},
         {}},
        {"within a limit across the copy", {{Drawing::Fill, {0, 0, 300, 260}}, {Drawing::Copy, {40, 120, 200, 100}}},
         {30, 100, 120, 150}},
    };
    SurfacePtr blended = mottled(300, 260, 3), copied = mottled(300, 260, 4);
    SDL_SetSurfaceBlendMode(copied.get(), SDL_BLENDMODE_NONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SharpOp> ops;
        const SDL_Rect whole{0, 0, 300, 260};
        for (const Drawing& d : c.drawings) {
            SharpOp op;
            op.key.bounds = intersection(d.at, whole);
            if (d.kind != Drawing::Blend) op.sets = op.key.bounds;
            op.draw = [d, &blended, &copied](SDL_Surface* out, const SDL_Rect* limit) {
                SDL_SetClipRect(out, limit);
                SDL_Rect at = d.at;
                if (d.kind == Drawing::Fill) SDL_FillRect(out, &at, SDL_MapRGB(out->format, 200, 100, 50));
                else SDL_BlitSurface(d.kind == Drawing::Copy ? copied.get() : blended.get(), nullptr, out, &at);
            };
            ops.push_back(std::move(op));
        }
        SurfacePtr ours(SDL_CreateRGBSurfaceWithFormat(0, 300, 260, 32, SDL_PIXELFORMAT_RGB888));
        SurfacePtr whole_each(SDL_CreateRGBSurfaceWithFormat(0, 300, 260, 32, SDL_PIXELFORMAT_RGB888));
        SurfacePtr below = mottled(300, 260, 5);
        for (SDL_Surface* s : {ours.get(), whole_each.get()})
            std::memcpy(s->pixels, below->pixels, static_cast<size_t>(below->pitch) * below->h);
        const SDL_Rect* limit = c.limit.w ? &c.limit : nullptr;
        draw_sharp_ops(ops, ours.get(), limit);
        for (const SharpOp& op : ops) op.draw(whole_each.get(), limit);
        EXPECT_EQ(test::pixels_of(ours.get()), test::pixels_of(whole_each.get()));
    }
}

// The glow's pixels as each is meant to be, one at a time: its weight of 256
// at squared distance d2 from the middle, each colour channel mixed by it,
// the rest of the pixel kept.
SurfacePtr glow_one_by_one(SDL_Surface* below, SDL_Point c, int radius, Color color, double strength) {
    SurfacePtr out(SDL_ConvertSurface(below, below->format, 0));
    SDL_SetClipRect(out.get(), &below->clip_rect);
    const double r2 = double(radius) * radius;
    const SDL_Rect& clip = out->clip_rect;
    for (int y = clip.y; y < clip.y + clip.h; ++y)
        for (int x = clip.x; x < clip.x + clip.w; ++x) {
            const long long d2 = (long long)(x - c.x) * (x - c.x) + (long long)(y - c.y) * (y - c.y);
            if (std::abs(x - c.x) > radius || std::abs(y - c.y) > radius || d2 >= (long long)radius * radius) continue;
            const Uint32 a = static_cast<Uint32>(std::min(1.0, strength * (1 - double(d2) / r2)) * 256);
            Uint32& px = static_cast<Uint32*>(out->pixels)[y * out->pitch / 4 + x];
            const SDL_PixelFormat* f = out->format;
            const Uint32 masks[] = {f->Rmask, f->Gmask, f->Bmask};
            const Uint32 shifts[] = {f->Rshift, f->Gshift, f->Bshift};
            Uint32 mixed = px & ~(f->Rmask | f->Gmask | f->Bmask);
            for (int k = 0; k < 3; ++k) {
                const Uint32 under = (px & masks[k]) >> shifts[k];
                mixed |= ((under * (256 - a) + Uint32(color[static_cast<size_t>(k)]) * a) >> 8) << shifts[k];
            }
            px = mixed;
        }
    return out;
}

TEST(WindowFit, TheGlowMixesEachPixelByItsOwnWeight) {
    struct Case {
        const char* what;
        Uint32 format;
        SDL_Point centre;
        int radius;
        double strength;
        SDL_Rect clip;  // w 0: none
    };
    const Case cases[] = {
        {"whole, on the window's format", SDL_PIXELFORMAT_RGB888, {60, 50}, 37, 0.6, {}},
        {"at full strength in the middle", SDL_PIXELFORMAT_RGB888, {60, 50}, 45, 3.0, {}},
        {"cut by the clip at odd places", SDL_PIXELFORMAT_RGB888, {60, 50}, 44, 0.45, {13, 7, 71, 57}},
        {"past the surface's edges", SDL_PIXELFORMAT_RGB888, {110, 95}, 41, 0.8, {}},
        {"channels the other way round", SDL_PIXELFORMAT_BGR888, {61, 49}, 30, 0.7, {}},
        {"with alpha kept", SDL_PIXELFORMAT_ARGB8888, {59, 51}, 33, 0.5, {}},
        {"channels not a byte apart", SDL_PIXELFORMAT_ARGB2101010, {60, 50}, 35, 0.6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SurfacePtr mottle = mottled(120, 100, 21);
        SurfacePtr ours(SDL_ConvertSurfaceFormat(mottle.get(), c.format, 0));
        SDL_SetClipRect(ours.get(), c.clip.w ? &c.clip : nullptr);
        const Color gold{255, 200, 40};
        SurfacePtr meant = glow_one_by_one(ours.get(), c.centre, c.radius, gold, c.strength);
        SDL_SetClipRect(meant.get(), nullptr);
        draw_glow(ours.get(), c.centre, c.radius, gold, c.strength);
        EXPECT_EQ(std::memcmp(ours->pixels, meant->pixels, static_cast<size_t>(ours->pitch) * ours->h), 0);
    }
}

TEST(WindowFit, IdleSharpVersionsGoLeastUsedFirstOnceTheyPassTheBudgetAndShownOnesStay) {
    // Pictures whose sharp versions are 1 MB each; a hold of our own on each
    // version tells whether the table still holds it.
    constexpr int kPictures = 20, kSide = 512;
    std::vector<SurfacePtr> pictures;
    std::vector<SDL_Surface*> versions(kPictures + 1, nullptr);
    for (int k = 0; k <= kPictures; ++k) {
        pictures.emplace_back(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
        note_sharp_maker(pictures.back().get(), [&versions, k](double, int w, int h) {
            SurfacePtr v(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
            ++v->refcount;
            versions[static_cast<size_t>(k)] = v.get();
            return v;
        });
    }
    const auto draw = [&](int k) {
        SurfacePtr fallback;
        ASSERT_EQ(sharp_version(pictures[static_cast<size_t>(k)].get(), 2, kSide, kSide, fallback),
                  versions[static_cast<size_t>(k)]);
    };
    const auto held = [&](int k) { return versions[static_cast<size_t>(k)]->refcount > 1; };
    // The last one is on every frame; the others once each, then idle for long.
    for (int k = 0; k < kPictures; ++k) {
        draw(k);
        draw(kPictures);
        age_sharp_versions(true);
    }
    for (int n = 0; n < 40; ++n) {
        draw(kPictures);
        age_sharp_versions(true);
    }
    int kept = 0;
    for (int k = 0; k < kPictures; ++k) {
        kept += held(k);
        if (k > 0 && held(k - 1)) {
            EXPECT_TRUE(held(k)) << k << ": a less used version outlived it";
        }
    }
    EXPECT_LE(kept, 8) << "the idle versions keep to their 8 MB";
    EXPECT_GE(kept, 4) << "the idle versions are not all thrown away";
    EXPECT_TRUE(held(kPictures)) << "the version shown every frame stays";
    for (SDL_Surface* v : versions) SDL_FreeSurface(v);
}

TEST(WindowFit, SharpVersionsMadeAgainAfterRastersArriveComeFromTheirMakersOnceEach) {
    // A maker that draws from whatever its files are now: each call a new version, counted.
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    int made = 0;
    note_sharp_maker(picture.get(), [&made](double, int w, int h) {
        ++made;
        return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    });
    const auto draw = [&] {
        SurfacePtr fallback;
        SDL_Surface* v = sharp_version(picture.get(), 2, 8, 8, fallback);
        EXPECT_FALSE(fallback) << "drawn from its maker, not scaled";
        return v;
    };
    draw();
    draw();
    EXPECT_EQ(made, 1) << "the same size is made once";
    remake_sharp_versions();
    draw();
    draw();
    EXPECT_EQ(made, 2) << "made again once after the rasters changed, then kept";
    EXPECT_TRUE(has_sharp_maker(picture.get())) << "the maker stays";
}

TEST(WindowFit, FirstSizeFitsTheDisplay) {
    struct Case {
        Area usable;
        int w, h;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1200, 600},  {{0, 0, 3840, 2160}, 2400, 1200}, {{0, 0, 1024, 600}, 960, 480},
        {{0, 0, 2560, 1440}, 1500, 750},  {{0, 0, 5120, 2880}, 3000, 1500}, {{0, 0, 1280, 720}, 1200, 600},
        {{0, 0, 800, 480}, 720, 360},     {{0, 0, 640, 400}, 600, 300},     {{0, 27, 1920, 1053}, 1200, 600},
        // The frame's own size wherever it fits with its title bar, though it leaves less than a third free.
        {{0, 0, 1600, 900}, 1200, 600},   {{0, 0, 1366, 768}, 1200, 600},   {{0, 0, 1366, 728}, 1200, 600},
        {{0, 0, 1200, 640}, 1200, 600},
        // Not quite room for it: the largest that fits.
        {{0, 0, 1200, 620}, 1000, 500},   {{0, 0, 1150, 900}, 1086, 543},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usable.w) + "x" + std::to_string(c.usable.h));
        const auto size = first_window_size(c.usable, kW, kH);
        EXPECT_EQ(size[0], c.w);
        EXPECT_EQ(size[1], c.h);
        EXPECT_LE(size[0], std::max(c.usable.w, kW / 2));
        EXPECT_LE(size[1], std::max(c.usable.h, kH / 2));
    }
}

TEST(WindowFit, TheChartOpensAtTheGamesScaleWithinTheScreen) {
    struct Case {
        double scale;
        Area usable;  // w 0: no display known
        int w, h;
    };
    const Case cases[] = {
        {1, {}, 800, 500},
        {2, {}, 1600, 1000},
        {1.5, {}, 1200, 750},
        {0.75, {}, 600, 375},
        {2, {0, 0, 3840, 2120}, 1600, 1000},
        {2, {0, 0, 1920, 1040}, 1600, 1000},
        {2, {0, 0, 1366, 728}, 1101, 688},  // the height decides, the title bar's room kept
        {0.2, {}, 400, 250},                // never below half the design
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " on " + std::to_string(c.usable.w));
        const auto size = scaled_window_size(800, 500, c.scale, c.usable.w > 0 ? &c.usable : nullptr);
        EXPECT_EQ(size[0], c.w);
        EXPECT_EQ(size[1], c.h);
    }
}

TEST(WindowFit, ARememberedPlacementIsCheckedAgainstTheDisplaysNow) {
    const std::vector<Area> one{{0, 0, 1920, 1080}};
    const std::vector<Area> two{{0, 0, 1920, 1080}, {1920, 0, 3840, 2160}};
    struct Case {
        std::string what;
        WindowPlacement remembered;
        std::vector<Area> displays;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"kept", {1500, 750, 100, 80, true, false, false}, one, {1500, 750, 100, 80, true, false, false}},
        {"on the second display", {2400, 1200, 2500, 300, true, false, true}, two,
         {2400, 1200, 2500, 300, true, false, true}},
        {"its display unplugged: centred on the one left", {2400, 1200, 2500, 300, true, false, false}, one,
         {1920, 1080, 2500, 300, false, false, false}},
        {"far off every display", {900, 450, -50000, 70000, true, true, false}, two,
         {900, 450, -50000, 70000, false, true, false}},
        {"none remembered: the first size", {0, 0, 0, 0, false, false, false}, one, {1200, 600, 0, 0, false, false, false}},
        {"too small to read", {100, 50, 10, 10, true, false, false}, one, {1200, 600, 10, 10, true, false, false}},
        {"hanging over the edge: pulled in", {1200, 600, 1000, 700, true, false, false}, one,
         {1200, 600, 720, 480, true, false, false}},
        {"no display known", {1000, 500, 0, 0, true, false, false}, {}, {1000, 500, 0, 0, false, false, false}},
        {"no display known, none remembered", {}, {}, {1200, 600, 0, 0, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlacement p = settle_placement(c.remembered, c.displays, kW, kH);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.has_position, c.expected.has_position);
        if (p.has_position) {
            EXPECT_EQ(p.x, c.expected.x);
            EXPECT_EQ(p.y, c.expected.y);
        }
        EXPECT_EQ(p.maximised, c.expected.maximised);
        EXPECT_EQ(p.fullscreen, c.expected.fullscreen);
    }
}

TEST(WindowFit, ARectangleIsCutToTheSurfaceItIsSentFrom) {
    const Area surface{0, 0, 1132, 339};
    struct Case {
        std::string what;
        Area r;
        Area expected;  // 0 wide or high: nothing to send
    };
    const Case cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"over the right edge", {1100, 0, 100, 10}, {1100, 0, 32, 10}},
        {"over the bottom edge", {0, 330, 50, 20}, {0, 330, 50, 9}},
        {"left of and above it", {-10, -5, 30, 15}, {0, 0, 20, 10}},
        {"larger all round", {-5, -5, 2000, 1000}, {0, 0, 1132, 339}},
        {"below it all: a ring's place on a taller surface gone", {0, 415, 478, 2}, {0, 415, 478, 0}},
        {"right of it all", {1200, 10, 5, 5}, {1200, 10, 0, 5}},
        {"empty", {10, 10, 0, 5}, {10, 10, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Area got = clamped_to(c.r, surface);
        if (c.expected.w == 0 || c.expected.h == 0) EXPECT_TRUE(got.w == 0 || got.h == 0);
        else EXPECT_EQ(got, c.expected);
    }
}

// ---------------------------------------------------------------- the preferences file

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowPreferences, RememberedOlderFilesAndDamagedMembers) {
    test::Seams seams;
    test::GameDir dir;
    // Written and read back whole.
    {
        Preferences p(kPreferencesFile);
        p.window = {1500, 750, 40, 30, true, true, false};
        ASSERT_TRUE(p.save());
        const Preferences again(kPreferencesFile);
        EXPECT_EQ(again.window, p.window);
        EXPECT_FALSE(again.damaged);
    }
    // A file from before the window was remembered: its choices, no window.
    dir.write(kPreferencesFile, R"({"sound": false, "volume": 30, "reduced_motion": true})");
    {
        const Preferences p(kPreferencesFile);
        EXPECT_FALSE(p.damaged);
        EXPECT_FALSE(p.sound_on);
        EXPECT_EQ(p.window, WindowPlacement{});
    }
    // A size without a position is a size.
    dir.write(kPreferencesFile, R"({"window": {"width": 900, "height": 450}})");
    {
        const Preferences p(kPreferencesFile);
        EXPECT_FALSE(p.damaged);
        EXPECT_EQ(p.window.width, 900);
        EXPECT_FALSE(p.window.has_position);
    }
    // Damaged members: named on stderr, the defaults, the file never overwritten (a bad member costs only itself).
    for (const char* damaged : {R"({"window": 3})", R"({"window": {"width": "wide", "height": 450}})",
                                R"({"window": {"width": 900, "height": 99999999}})",
                                R"({"window": {"width": 900, "height": 450, "x": 1.5, "y": 0}})",
                                R"({"window": {"width": 900, "height": 450, "fullscreen": "yes"}})"}) {
        SCOPED_TRACE(damaged);
        dir.write(kPreferencesFile, damaged);
        std::filesystem::remove(std::string(kPreferencesFile) + ".bak");
        testing::internal::CaptureStderr();
        const Preferences p(kPreferencesFile);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(p.damaged);
        EXPECT_NE(said.find("preferences.json"), std::string::npos) << said;
        EXPECT_NE(said.find("window"), std::string::npos) << said;
        EXPECT_EQ(p.window, WindowPlacement{});
        EXPECT_EQ(read_text(kPreferencesFile), damaged);
    }
}

// ---------------------------------------------------------------- the game in a scaled window

class ScaledWindow : public test::GameFixture {
protected:
    ScaledWindow() { game.last_audience_step = 1e18; }  // no audience tick between frames
    // The window made w x h; two passes: the first shows the resized window,
    // the second draws a whole frame at its scale.
    void resize(int w, int h) {
        SDL_SetWindowSize(m.window, w, h);
        run_pass(m);
        run_pass(m);
    }
    // A click at the window point that shows frame point (fx, fy). Below 1x
    // not every frame pixel is shown: then the nearest one shown, stepping by (dx, dy).
    void click_frame_point(int fx, int fy, int dx = 0, int dy = 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(m.window, &w, &h);
        const Area shown = fit_frame(w, h, kW, kH);
        Area o = frame_to_output(shown, {fx, fy, 1, 1}, kW, kH);
        while (o.w == 0 || o.h == 0) {
            if (o.w == 0) fx += dx;
            if (o.h == 0) fy += dy;
            o = frame_to_output(shown, {fx, fy, 1, 1}, kW, kH);
        }
        test::push_click(m.window, o.x + o.w / 2, o.y + o.h / 2);
        run_pass(m);
    }
};

TEST_F(ScaledWindow, ClicksReachWhatTheFrameShowsThereAndNothingOnABar) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1200, 600}, Size{2400, 1200}, Size{1000, 700}, Size{1301, 600}, Size{700, 350}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        resize(size.w, size.h);
        const SDL_Rect q = game.left.quibbet_button->rect;
        // The quibbet's corner pixels: inside earns, one step outside does not.
        const double before = s.quibbets.value();
        click_frame_point(q.x, q.y);
        click_frame_point(q.x + q.w - 1, q.y + q.h - 1, -1, -1);
        EXPECT_EQ(s.quibbets.value(), before + 2.0 * double(s.quibbets_per_click)) << "both corners of the quibbet";
        const double after = s.quibbets.value();
        click_frame_point(q.x + q.w - 1, q.y + q.h, -1, 1);  // the bear's first rows: no quibbets
        EXPECT_EQ(s.quibbets.value(), after);
        // A click on a bar: the pointer maps to no frame point, and nothing happens.
        const Area shown = fit_frame(size.w, size.h, kW, kH);
        if (shown.x > 0 || shown.y > 0) {
            const long long fed = s.t_bear_fed;
            const double q_before = s.quibbets.value();
            test::push_click(m.window, shown.x > 0 ? shown.x - 1 : 5, shown.y > 0 ? shown.y - 1 : 5);
            run_pass(m);
            EXPECT_EQ(mouse_position().x, -1);
            EXPECT_EQ(s.quibbets.value(), q_before);
            EXPECT_EQ(s.t_bear_fed, fed);
        }
    }
}

TEST_F(ScaledWindow, AtOneToOneTheWindowShowsTheFrameAsDrawn) {
    run_pass(m);
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    ASSERT_EQ(out->w, kW);
    EXPECT_TRUE(test::same_pixels(out, m.surface, {0, 0, kW, kH}));
    EXPECT_EQ(sharp_picture_of(m.surface), nullptr);
}

TEST_F(ScaledWindow, BarsAreDrawnAndThePictureSitsBetweenThem) {
    resize(2400, 1400);
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    ASSERT_EQ(out->h, 1400);
    const auto bar = test::pixel(out, 1200, 20), other_bar = test::pixel(out, 1200, 1390);
    EXPECT_EQ(bar, other_bar);
    // Right under the top bar: the frame's top row (the left pane's cream, then the paper).
    EXPECT_EQ(test::pixel(out, 10, 100), test::pixel(m.surface, 5, 0));
    EXPECT_NE(test::pixel(out, 10, 99), test::pixel(out, 10, 100));
}

// How sharp a picture's edges are: the mean squared step between neighbours.
double edge_energy(SDL_Surface* s, const SDL_Rect& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x + 1 < r.x + r.w; ++x) {
            const auto a = test::pixel(s, x, y), b = test::pixel(s, x + 1, y);
            const double d = (a[0] - b[0]) + (a[1] - b[1]) + (a[2] - b[2]);
            sum += d * d;
        }
    return sum / (r.w * r.h);
}

// Of the aligned 2 x 2 blocks that are not one colour, how many are
// copies of one pixel along both axes (what a 1x frame doubled gives).
double doubled_share(SDL_Surface* s, const SDL_Rect& r) {
    int blocks = 0, doubled = 0;
    for (int y = r.y; y + 1 < r.y + r.h; y += 2)
        for (int x = r.x; x + 1 < r.x + r.w; x += 2) {
            const auto a = test::pixel(s, x, y), b = test::pixel(s, x + 1, y), c = test::pixel(s, x, y + 1),
                       d = test::pixel(s, x + 1, y + 1);
            if (a == b && a == c && a == d) {
                if (x + 2 < r.x + r.w && test::pixel(s, x + 2, y) != a) ++blocks, ++doubled;
                continue;
            }
            ++blocks;
        }
    return blocks ? double(doubled) / blocks : 1;
}

TEST_F(ScaledWindow, AtTwiceTheSizeTextAndPicturesAreDrawnSharpNotScaledUp) {
    resize(2400, 1200);
    const SharpPicture* sharp = sharp_picture_of(m.surface);
    ASSERT_NE(sharp, nullptr);
    ASSERT_EQ(sharp->surface->w, 2400);
    // The frame at 1x, scaled up the two ways a scaler would: neither is what the window shows.
    SurfacePtr smooth = smooth_scaled(m.surface, 2400, 1200);
    SurfacePtr doubled(SDL_CreateRGBSurfaceWithFormat(0, 2400, 1200, 32, m.surface->format->format));
    SDL_BlitScaled(m.surface, nullptr, doubled.get(), nullptr);
    struct Region {
        const char* what;
        SDL_Rect at;  // in the frame
    };
    const Region regions[] = {{"the menu's title", game.menu.title->msg_image_rect},
                              {"the Help link", game.menu.help_btn->msg_image_rect},
                              {"the quibbet counter", game.left.quibbet_counter->msg_image_rect},
                              {"an app icon", game.menu.app_buttons.front()->rect}};
    for (const Region& r : regions) {
        SCOPED_TRACE(r.what);
        const SDL_Rect at{2 * r.at.x, 2 * r.at.y, 2 * r.at.w, 2 * r.at.h};
        const double shown = edge_energy(sharp->surface, at);
        EXPECT_GT(shown, 1.3 * edge_energy(smooth.get(), at));
        EXPECT_LT(doubled_share(sharp->surface, at), 0.5 * doubled_share(doubled.get(), at));
    }
}

// The picture scaled from a raster it gives up is the one scaled from a copy,
// with and without alpha, shrunk, kept at its size or enlarged.
TEST(SmoothScaled, FromARasterGivenUpIsTheSameAsFromOneKept) {
    struct Case {
        const char* file;
        int w, h;
    };
    const Case cases[] = {{"paper_texture@4x.png", 2560, 1920}, {"paper_texture.png", 800, 600},
                          {"quibbet@4x.png", 1280, 960},        {"quibbet.png", 1000, 750}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(QC_ASSET_DIR) + "/images/" + c.file;
        SurfacePtr kept(IMG_Load(path.c_str()));
        ASSERT_NE(kept, nullptr) << IMG_GetError();
        SurfacePtr from_kept = smooth_scaled(kept.get(), c.w, c.h);
        SurfacePtr from_given = smooth_scaled(SurfacePtr(IMG_Load(path.c_str())), c.w, c.h);
        ASSERT_NE(from_kept, nullptr);
        ASSERT_NE(from_given, nullptr);
        SDL_BlendMode kept_mode, given_mode;
        SDL_GetSurfaceBlendMode(from_kept.get(), &kept_mode);
        SDL_GetSurfaceBlendMode(from_given.get(), &given_mode);
        EXPECT_EQ(given_mode, kept_mode);
        EXPECT_TRUE(test::pixels_of(from_given.get()) == test::pixels_of(from_kept.get()));
    }
}

// A raster given up is made ARGB in its own pixels where its channels are
// whole bytes, and stretched from its own rows where it is 24-bit: from
// every such format, and from those converted as before, the same picture
// as from a kept one.
TEST(SmoothScaled, FromEveryPixelFormatGivenUpIsTheSameAsFromOneKept) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA8888,
                              SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_BGR24};
    // Larger, smaller, a pixel off, one way only, and down to a few pixels.
    const SDL_Point sizes[] = {{520, 390}, {157, 93}, {401, 300}, {400, 299}, {400, 900}, {3, 2}};
    const std::string path = std::string(QC_ASSET_DIR) + "/images/quibbet.png";
    SurfacePtr decoded(IMG_Load(path.c_str()));
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    for (const Uint32 format : formats) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SurfacePtr kept(SDL_ConvertSurfaceFormat(decoded.get(), format, 0));
        ASSERT_NE(kept, nullptr);
        for (const SDL_Point size : sizes) {
            SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
            const SurfacePtr from_kept = smooth_scaled(kept.get(), size.x, size.y);
            const SurfacePtr from_given =
                smooth_scaled(SurfacePtr(SDL_ConvertSurfaceFormat(kept.get(), format, 0)), size.x, size.y);
            ASSERT_NE(from_kept, nullptr);
            ASSERT_NE(from_given, nullptr);
            EXPECT_EQ(from_given->format->format, from_kept->format->format);
            SDL_BlendMode kept_mode, given_mode;
            SDL_GetSurfaceBlendMode(from_kept.get(), &kept_mode);
            SDL_GetSurfaceBlendMode(from_given.get(), &given_mode);
            EXPECT_EQ(given_mode, kept_mode);
            EXPECT_TRUE(test::pixels_of(from_given.get()) == test::pixels_of(from_kept.get()));
        }
    }
}

// Edge sharpness of a picture's part: over the luminance steps between
// neighbours (both ways), the sum of their squares over the sum of their
// sizes. Soft edges spread one step over several small ones and score low.
double edge_sharpness(SDL_Surface* s, const SDL_Rect& r) {
    const auto luma = [&](int x, int y) {
        const auto p = test::pixel(s, x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    double squares = 0, sizes = 0;
    for (int y = r.y; y + 1 < r.y + r.h; ++y)
        for (int x = r.x; x + 1 < r.x + r.w; ++x) {
            const double l = luma(x, y), dx = luma(x + 1, y) - l, dy = luma(x, y + 1) - l;
            squares += dx * dx + dy * dy;
            sizes += std::abs(dx) + std::abs(dy);
        }
    return sizes > 0 ? squares / sizes : 0;
}

TEST_F(ScaledWindow, InFullscreenOnA4KScreenTheIconIsAsSharpAsItsSourceRasterisedAtThatSize) {
    // 3840 x 2160 shows the frame at 3.2x: the channel's 120-pixel icon at 384.
    App& first = *game.apps->menu.front().app;
    first.progress->apps_open_this_run.push_back(first.app_name);  // no lock over it
    resize(3840, 2160);
    const SharpPicture* sharp = sharp_picture_of(m.surface);
    ASSERT_NE(sharp, nullptr);
    ASSERT_DOUBLE_EQ(sharp->scale, 3.2);
    const SDL_Rect box = game.menu.app_buttons.front()->rect;
    ASSERT_EQ(box.w, 120);
    const Area shown = sharp->map({box.x, box.y, box.w, box.h});
    ASSERT_EQ(shown.w, 384);
    // Its source drawn at exactly that size, as the build draws every raster.
    const std::filesystem::path exact = dir.path() / "me_toob_exact.png";
    const std::string command = std::string(QC_RSVG_CONVERT) + " -w 384 -h 384 " + QC_SVG_DIR +
                                "/me_toob.svg -o " + exact.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SurfacePtr reference(IMG_Load(exact.c_str()));
    ASSERT_TRUE(reference) << IMG_GetError();
    // Inside the icon's rounded corners, where it is opaque and nothing shows through.
    const int inset = 384 / 8;
    const SDL_Rect inner{inset, inset, 384 - 2 * inset, 384 - 2 * inset};
    const double expected = edge_sharpness(reference.get(), inner);
    const double drawn =
        edge_sharpness(sharp->surface, {shown.x + inner.x, shown.y + inner.y, inner.w, inner.h});
    EXPECT_GE(drawn, 0.8 * expected) << "drawn " << drawn << ", its exact rasterisation " << expected;
}


// Every drawing of the next frame done whole, on the frame and at output
// size: a frame written on or a picture read is taken as drawn on, and
// nothing on it is known any more.
void forget_what_is_drawn(SDL_Surface* frame) {
    frame_written(frame);
    (void)sharp_picture_of(frame);
}

TEST_F(ScaledWindow, AFrameDrawnAgainOnlyWhereItChangedIsTheFrameDrawnWhole) {
    for (const SDL_Point size :
         {SDL_Point{2400, 1200}, SDL_Point{1000, 500}, SDL_Point{3840, 2160}, SDL_Point{kW, kH}}) {
        SCOPED_TRACE(size.x);
        resize(size.x, size.y);
        run_pass(m);
        const std::vector<Uint32> before = qc::test::pixels_of(SDL_GetWindowSurface(m.window));
        s.quibbets = s.quibbets.value() + 12345;  // the counter changes, nothing else
        run_pass(m);
        const std::vector<Uint32> changed = qc::test::pixels_of(SDL_GetWindowSurface(m.window));
        const std::vector<Uint32> frame = qc::test::pixels_of(m.surface);
        EXPECT_NE(changed, before);
        // The same state, every drawing done again.
        forget_what_is_drawn(m.surface);
        run_pass(m);
        EXPECT_EQ(qc::test::pixels_of(SDL_GetWindowSurface(m.window)), changed);
        EXPECT_EQ(qc::test::pixels_of(m.surface), frame);
    }
}

// The game keeps the frame it drew for its effects, and the loop keeps it
// over the wait: of one frame as it stands they hold one copy (at 4K its
// sharp picture alone is 30 MB), of a changed one each its own, and each
// puts back what it kept.
TEST_F(ScaledWindow, KeepersOfTheSameFrameShareOneCopyAndEachPutsBackWhatItKept) {
    for (const SDL_Point size : {SDL_Point{kW, kH}, SDL_Point{2400, 1200}}) {
        SCOPED_TRACE(size.x);
        resize(size.x, size.y);
        SDL_Surface* window = SDL_GetWindowSurface(m.window);
        const std::vector<Uint32> drawn_frame = test::pixels_of(m.surface), drawn_window = test::pixels_of(window);
        KeptFrame by_screen, by_loop;
        by_screen.keep(m.surface);
        by_loop.keep(m.surface);
        ASSERT_TRUE(by_screen.valid && by_loop.valid);
        EXPECT_EQ(by_screen.pixels, by_loop.pixels);

        // An effect drawn: a keeper now keeps pixels of its own.
        const SDL_Rect spot{100, 100, 50, 40};
        fill_rect(m.surface, &spot, kErrorRed);
        (void)sharp_picture_of(m.surface);
        KeptFrame of_changed;
        of_changed.keep(m.surface);
        EXPECT_NE(of_changed.pixels, by_loop.pixels);
        by_loop.put_back(m.surface);
        EXPECT_EQ(test::pixels_of(m.surface), drawn_frame);
        EXPECT_EQ(test::pixels_of(window), drawn_window);
        of_changed.put_back(m.surface);
        EXPECT_NE(test::pixels_of(m.surface), drawn_frame);

        // Put back and let go, the loop leaves the copy to the screen, which
        // keeps its next frame into it.
        by_loop.put_back(m.surface);
        by_loop.unshare();
        EXPECT_FALSE(by_loop.valid);
        const KeptFrame::Pixels* screens_copy = by_screen.pixels.get();
        fill_rect(m.surface, &spot, kGainGreen);
        by_screen.keep(m.surface);
        EXPECT_EQ(by_screen.pixels.get(), screens_copy);
        by_loop.put_back(m.surface);  // nothing kept: nothing put back
        of_changed.drop();
        by_screen.put_back(m.surface);
        EXPECT_NE(test::pixels_of(m.surface), drawn_frame);
        forget_what_is_drawn(m.surface);
    }
}

// Kept in part, a frame is put back only there, on the frame and on its sharp picture.
TEST_F(ScaledWindow, APartKeptIsAllThatIsPutBack) {
    for (const SDL_Point size : {SDL_Point{kW, kH}, SDL_Point{2400, 1200}}) {
        SCOPED_TRACE(size.x);
        resize(size.x, size.y);
        SDL_Surface* window = SDL_GetWindowSurface(m.window);
        const SDL_Rect left = kLeftPane;
        KeptFrame pane;
        pane.keep(m.surface, &left);
        EXPECT_TRUE(pane.holds(m.surface, &left));
        EXPECT_FALSE(pane.holds(m.surface));
        const std::vector<Uint32> drawn_frame = test::pixels_of(m.surface), drawn_window = test::pixels_of(window);
        const SDL_Rect inside{100, 100, 50, 40}, outside{700, 100, 50, 40};
        fill_rect(m.surface, &inside, kErrorRed);
        (void)sharp_picture_of(m.surface);
        const std::vector<Uint32> only_outside_frame = test::pixels_of(m.surface);
        pane.put_back(m.surface);
        EXPECT_EQ(test::pixels_of(m.surface), drawn_frame);
        EXPECT_EQ(test::pixels_of(window), drawn_window);
        fill_rect(m.surface, &outside, kErrorRed);
        (void)sharp_picture_of(m.surface);
        pane.put_back(m.surface);
        EXPECT_NE(test::pixels_of(m.surface), drawn_frame);  // outside the part: left as it is
        KeptFrame whole;
        whole.keep(m.surface);
        EXPECT_NE(whole.pixels, pane.pixels);
        forget_what_is_drawn(m.surface);
        run_pass(m);
    }
}

// A click's effects draw on the left pane alone: the game keeps that much
// of its frame for them, an app open or not, unless the app has effects of
// its own too (the channel's caret): then all of it. The caret alone keeps
// only its text field.
TEST_F(ScaledWindow, TheFrameKeptForEffectsIsThePartTheRunningEffectsDrawOn) {
    resize(2400, 1200);
    const SDL_Rect left = kLeftPane;
    const auto clicked_at = [&](const char* place) {
        const SDL_Point p = test::point_of(m, place);
        click_frame_point(p.x, p.y);
    };
    click_frame_point(200, 150);  // the quibbet
    ASSERT_TRUE(game.effects_running(clock().now()));
    EXPECT_TRUE(game.last_frame.holds(m.surface, &left));
    EXPECT_FALSE(game.last_frame.holds(m.surface));
    s.apps_bought_this_round.push_back("DoZize");
    game.apps->channel->progress->apps_open_this_run.push_back(game.apps->channel->app_name);
    clicked_at("DoZize");
    ASSERT_NE(game.pane(), nullptr);
    click_frame_point(200, 150);
    ASSERT_TRUE(game.effects_running(clock().now()));
    EXPECT_TRUE(game.last_frame.holds(m.surface, &left)) << "the channel open, without effects of its own";
    EXPECT_FALSE(game.last_frame.holds(m.surface));

    clicked_at("post");
    clicked_at("text");
    game.left.stop_effects();
    run_pass(m);
    ASSERT_TRUE(game.pane()->effects_running(clock().now())) << "the caret";
    const std::optional<SDL_Rect> field = game.pane()->effects_area();
    ASSERT_TRUE(field.has_value());
    const std::optional<SDL_Rect> kept = game.effects_area();
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(SDL_RectEquals(&*kept, &*field));
    EXPECT_TRUE(game.last_frame.holds(m.surface, &*field)) << "the caret alone";
    EXPECT_FALSE(game.last_frame.holds(m.surface, &left));
    click_frame_point(200, 150);  // leaves the text field
    EXPECT_FALSE(game.pane()->effects_running(clock().now()));
    EXPECT_TRUE(game.last_frame.holds(m.surface, &left));
    EXPECT_FALSE(game.last_frame.holds(m.surface));
    clicked_at("text");
    ASSERT_TRUE(game.left.moving_effects(clock().now()));
    ASSERT_TRUE(game.pane()->effects_running(clock().now()));
    EXPECT_TRUE(game.last_frame.holds(m.surface)) << "the caret and the click's effects at once";
}

TEST_F(ScaledWindow, BetweenTwoSameFramesAnExposeOrAResizeStillShowsTheWholePicture) {
    struct Step {
        SDL_Point from, to;  // window sizes
    };
    for (const Step step : {Step{{2400, 1200}, {2400, 1400}}, Step{{kW, kH}, {1500, 900}}, Step{{1500, 900}, {kW, kH}}}) {
        SCOPED_TRACE(std::to_string(step.from.x) + " to " + std::to_string(step.to.x));
        resize(step.from.x, step.from.y);
        run_pass(m);  // the same frame again
        SDL_Surface* out = SDL_GetWindowSurface(m.window);
        const std::vector<Uint32> shown = qc::test::pixels_of(out);
        if (step.from.x == kW) {
            // The window system lost the picture, and says so: the same frame
            // is sent whole. (At 1x the frame is copied into the window's
            // surface to be sent; at another scale that surface is the sharp
            // picture itself, and is sent as it is.)
            SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 1, 2, 3));
            test::push_expose(m.window);
            run_pass(m);
            EXPECT_EQ(qc::test::pixels_of(SDL_GetWindowSurface(m.window)), shown);
        }
        // Resized between two frames with nothing new in them: the picture at the new size is whole.
        SDL_SetWindowSize(m.window, step.to.x, step.to.y);
        run_pass(m);
        run_pass(m);
        const std::vector<Uint32> resized = qc::test::pixels_of(SDL_GetWindowSurface(m.window));
        forget_what_is_drawn(m.surface);
        run_pass(m);
        const std::vector<Uint32> whole = qc::test::pixels_of(SDL_GetWindowSurface(m.window));
        ASSERT_EQ(whole.size(), resized.size());
        const auto differs = std::mismatch(whole.begin(), whole.end(), resized.begin()).first - whole.begin();
        EXPECT_EQ(differs, static_cast<long>(whole.size())) << "first wrong pixel at " << differs % step.to.x << ","
                                                            << differs / step.to.x;
    }
}

TEST_F(ScaledWindow, AHiddenWindowDrawsNothingWhileIncomeGoesOn) {
    resize(2400, 1200);
    s.level = 4;  // 20 quibbets a second: 2 a pass, from the next pass on
    run_pass(m);
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 1, 2, 3));
    // Hidden (the dummy driver has no minimising; a minimised window takes the same way).
    SDL_HideWindow(m.window);
    // The frame the widgets draw on is not drawn either (the counter would change on it).
    SDL_FillRect(m.surface, nullptr, SDL_MapRGB(m.surface->format, 4, 5, 6));
    const double before = s.quibbets.value();
    for (int k = 0; k < 10; ++k) run_pass(m);
    EXPECT_EQ(s.quibbets.value(), before + 20);
    EXPECT_EQ(test::pixel(out, 1200, 600), (std::array<int, 3>{1, 2, 3})) << "nothing presented";
    for (const SDL_Point p : {SDL_Point{0, 0}, test::point_of(m, "quibbet"), SDL_Point{kW - 1, kH - 1}})
        EXPECT_EQ(test::pixel(m.surface, p.x, p.y), (std::array<int, 3>{4, 5, 6})) << "drawn at " << p.x << "," << p.y;
    EXPECT_EQ(sharp_picture_of(m.surface), nullptr);
    SDL_ShowWindow(m.window);
    run_pass(m);
    EXPECT_NE(test::pixel(SDL_GetWindowSurface(m.window), 1200, 600), (std::array<int, 3>{1, 2, 3}));
}

TEST_F(ScaledWindow, AnUnchangedFrameIsNotSentAgainUntilTheWindowIsExposed) {
    // At 1x, where a send copies the frame into the window's surface: what was sent shows there.
    {
        const SDL_Point size{kW, kH};
        // The first frame keeps no copy to match against: the second is sent whatever it holds.
        run_pass(m);
        run_pass(m);
        SDL_Surface* out = SDL_GetWindowSurface(m.window);
        const auto shown = test::pixel(out, size.x / 2, size.y / 2);
        // What a window system lost: the picture it holds is not the frame any more.
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 1, 2, 3));
        run_pass(m);
        EXPECT_EQ(test::pixel(out, size.x / 2, size.y / 2), (std::array<int, 3>{1, 2, 3})) << "sent again";
        test::push_expose(m.window);
        run_pass(m);
        EXPECT_EQ(test::pixel(out, size.x / 2, size.y / 2), shown) << "not sent when exposed";
    }
}

TEST_F(ScaledWindow, AltEnterGoesFullscreenAndBackToTheSizeItHad) {
    SDL_SetWindowSize(m.window, 900, 450);
    run_pass(m);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    e.key.windowID = SDL_GetWindowID(m.window);
    SDL_PushEvent(&e);
    run_pass(m);
    EXPECT_NE(SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(game_window_placement().fullscreen);
    // F11 is still the key that saves and quits; Alt+Enter never reached the game.
    EXPECT_TRUE(s.game_running);
    SDL_PushEvent(&e);
    run_pass(m);
    EXPECT_EQ(SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 450);
}

// SDL's blocks handed out as glibc hands them out: a freed block of a
// surface's size is the next one given for that size, last freed first. The
// sanitizer's allocator never reuses a block so soon, which hid from the
// tests a window surface replaced at the address of the one it replaced.
class ReusedSurfaceBlocks {
public:
    ReusedSurfaceBlocks() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(malloc_, reuse_calloc, realloc_, hold_free);
    }
    ~ReusedSurfaceBlocks() {
        SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_);
        for (void* p : held_) free_(p);
        held_.clear();
    }

private:
    static void* reuse_calloc(size_t n, size_t size) {
        if (n * size != sizeof(SDL_Surface) || held_.empty()) return calloc_(n, size);
        void* p = held_.back();
        held_.pop_back();
        std::memset(p, 0, sizeof(SDL_Surface));
        return p;
    }
    static void hold_free(void* p) {
        if (p && held_.size() < 16 && malloc_usable_size(p) == sizeof(SDL_Surface)) held_.push_back(p);
        else free_(p);
    }
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::vector<void*> held_;
};

// The output pixel in the middle of what frame pixel (fx, fy) is shown as.
SDL_Point output_of(SDL_Window* window, int fx, int fy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const Area o = frame_to_output(fit_frame(w, h, kW, kH), {fx, fy, 1, 1}, kW, kH);
    return {o.x + o.w / 2, o.y + o.h / 2};
}

TEST_F(ScaledWindow, ANewWindowSurfaceAtTheOldOnesAddressAndShownSizeIsDrawnOn) {
    // Maximised under a title bar, then fullscreen: both show the frame at
    // 1920 x 960, in a new surface, which SDL allocates where the old one was.
    resize(1920, 1061);
    SDL_Surface* before = SDL_GetWindowSurface(m.window);
    {
        ReusedSurfaceBlocks reuse;
        SDL_SetWindowSize(m.window, 1920, 1080);
        run_pass(m);
    }
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    ASSERT_EQ(out, before) << "the surface was to come at the old one's address";
    ASSERT_EQ(out->h, 1080);
    run_pass(m);
    // The frame is drawn into the surface shown (not into the freed pixels): the left pane where the frame has it.
    const SDL_Point pane = output_of(m.window, 395, 5);
    EXPECT_EQ(test::pixel(out, pane.x, pane.y), kPaneColor);
    const SDL_Point q = output_of(m.window, game.left.quibbet_button->rect.x + game.left.quibbet_button->rect.w / 2,
                                  game.left.quibbet_button->rect.y + game.left.quibbet_button->rect.h / 2);
    EXPECT_NE(test::pixel(out, q.x, q.y), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ScaledWindow, NeighbouringPicturesMeetWithoutASeamAtEveryScale) {
    // Where the left pane's pictures end, the paper begins: no column of
    // what lies below them (the pane's fill) between the two.
    for (const SDL_Point size : {SDL_Point{1000, 500}, SDL_Point{1300, 650}, SDL_Point{1024, 600}, SDL_Point{1366, 768},
                                 SDL_Point{1700, 850}, SDL_Point{1920, 1080}, SDL_Point{2400, 1200}, SDL_Point{3000, 1500}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        resize(size.x, size.y);
        SDL_Surface* out = SDL_GetWindowSurface(m.window);
        const Area shown = fit_frame(size.x, size.y, kW, kH);
        const int border = kLeftPane.x + kLeftPane.w;
        const Area left = frame_to_output(shown, {border - 1, 0, 1, kH}, kW, kH);
        // The bear's picture spans the pane; the texts on it are placed by their own rule.
        const SDL_Rect bear = game.left.bear_button->rect;
        ASSERT_EQ(bear.x + bear.w, border);
        const auto on_text = [&](int fy) {
            for (const auto* t : {game.left.bear_fed_counter.get(), game.left.bear_lvl_counter.get(), game.left.bear_feed_cost_count.get()})
                if (fy >= t->msg_image_rect.y - 2 && fy < t->msg_image_rect.y + t->msg_image_rect.h + 2) return true;
            return false;
        };
        int checked = 0;
        for (int fy = bear.y; fy < bear.y + bear.h; fy += 3) {
            if (on_text(fy) || test::pixel(m.surface, border - 1, fy) == kPaneColor) continue;
            const Area row = frame_to_output(shown, {0, fy, 1, 1}, kW, kH);
            if (row.h == 0) continue;
            ++checked;
            for (int x = left.x; x < left.x + left.w; ++x)
                ASSERT_NE(test::pixel(out, x, row.y), kPaneColor) << "a seam at output column " << x << ", frame row " << fy;
        }
        EXPECT_GT(checked, 20);
    }
}

TEST_F(ScaledWindow, TheBlackRoundEndHasBlackBarsAndTheGameItsCreamOnes) {
    resize(1200, 800);  // bars above and below
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    EXPECT_EQ(test::pixel(out, 600, 40), kBarColor);
    s.t_bear_fed = 109;
    s.bear_feed_cost = 18992;
    s.quibbets = 20000;
    const SDL_Point bear = test::point_of(m, "bear");
    test::push_click(m.window, output_of(m.window, bear.x, bear.y));
    run_pass(m);
    ASSERT_FALSE(s.game_running);
    run_turn(m);
    run_turn(m);
    out = SDL_GetWindowSurface(m.window);
    EXPECT_EQ(test::pixel(out, 600, 40), kBlack);
    EXPECT_EQ(test::pixel(out, 600, 760), kBlack);
    const SDL_Point skip = test::point_of(m, "skip");
    test::push_click(m.window, output_of(m.window, skip.x, skip.y));
    run_round_end(m);
    run_pass(m);
    EXPECT_EQ(test::pixel(SDL_GetWindowSurface(m.window), 600, 40), kBarColor) << "back to the game's bars";
}

TEST_F(ScaledWindow, AChartOpensAtTheGamesScaleAndTheHeldGameRepaintsWhenUncovered) {
    struct Case {
        int w, h;
        int chart_w, chart_h;
    };
    for (const Case c : {Case{1200, 600, 800, 500}, Case{2400, 1200, 1600, 1000}, Case{1800, 1000, 1200, 750}}) {
        SCOPED_TRACE(std::to_string(c.w));
        resize(c.w, c.h);
        Stock& stock = *game.apps->stocks->stocks.front();
        m.open(std::make_unique<ChartScreen>(&m, stock, std::nullopt));
        run_turn(m);  // the game's turn, then the chart on top
        SDL_Window* chart = nullptr;
        for (Uint32 id = 1; id < 64 && !chart; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id); w && w != m.window) chart = w;
        ASSERT_NE(chart, nullptr);
        const Uint32 chart_id = SDL_GetWindowID(chart);
        int cw = 0, ch = 0;
        SDL_GetWindowSize(chart, &cw, &ch);
        EXPECT_EQ(cw, c.chart_w);
        EXPECT_EQ(ch, c.chart_h);
        // The chart moved away: the window system asks the game window for
        // what it uncovered. The held frame is sent again (the dummy driver
        // keeps each frame sent as a file), the game not advanced.
        run_turn(m);
        const double quibbets = s.quibbets.value();
        const std::string sent = "SDL_window" + std::to_string(SDL_GetWindowID(m.window)) + "-";
        const auto frames_sent = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator("."))
                if (e.path().filename().string().rfind(sent, 0) == 0) names.push_back(e.path().string());
            return names;
        };
        test::push_expose(m.window);
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        run_turn(m);
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        const std::vector<std::string> files = frames_sent();
        ASSERT_EQ(files.size(), 1u) << "the game window's picture was not sent again";
        SurfacePtr shown(SDL_LoadBMP(files.front().c_str()));
        ASSERT_NE(shown, nullptr);
        const SDL_Point pane = output_of(m.window, 395, 5);
        EXPECT_EQ(test::pixel(shown.get(), pane.x, pane.y), kPaneColor);
        EXPECT_EQ(s.quibbets.value(), quibbets);
        std::filesystem::remove(files.front());
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = chart_id;
        SDL_PushEvent(&close);
        run_pass(m);
        ASSERT_EQ(SDL_GetWindowFromID(chart_id), nullptr);
    }
}

TEST(WindowRemembered, TheNextStartOpensAsTheLastOneEnded) {
    test::Seams seams;
    test::GameDir dir;
    {
        Main m;
        SDL_SetWindowSize(m.window, 900, 450);
        SDL_SetWindowPosition(m.window, 30, 40);
        run_pass(m);
        m.request_exit();
        run_pass(m);
        EXPECT_EQ(m.exit_status, std::optional<int>(0));
    }
    const Preferences p(kPreferencesFile);
    EXPECT_EQ(p.window.width, 900);
    EXPECT_EQ(p.window.height, 450);
    {
        Main m;
        int w = 0, h = 0;
        SDL_GetWindowSize(m.window, &w, &h);
        EXPECT_EQ(w, 900);
        EXPECT_EQ(h, 450);
        // The frame the widgets draw on is the layout's, whatever the window.
        EXPECT_EQ(m.surface->w, kW);
        EXPECT_EQ(m.surface->h, kH);
    }
}

// ---------------------------------------------------------------- the chart's window

// How many columns of the chart carry ink of the title (dark pixels) in its top band.
int title_ink_columns(SDL_Surface* s, int band) {
    int columns = 0;
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < band; ++y)
            if (test::pixel(s, x, y)[0] < 128) {
                ++columns;
                break;
            }
    return columns;
}

TEST(ChartWindow, ResizedItIsLaidOutAgainAtItsSizeWithTextAtTheScaledSize) {
    test::Seams seams;
    test::GameDir dir;
    SdlSession sdl;
    StockChart chart(nullptr, "poopsi", "Value (quibbets)");
    EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID(chart.window_id())) & SDL_WINDOW_RESIZABLE, 0u);
    chart.plot({0, 1, 2, 3}, {0, 100, 50, 200});
    ASSERT_EQ(chart.turn(), StockChart::Outcome::Open);
    const SDL_Rect small = chart.plot_area();
    const int small_title = title_ink_columns(chart.surface(), small.y);
    SDL_SetWindowSize(SDL_GetWindowFromID(chart.window_id()), 1600, 1000);
    ASSERT_EQ(chart.turn(), StockChart::Outcome::Open);
    ASSERT_EQ(chart.surface()->w, 1600);
    const SDL_Rect big = chart.plot_area();
    EXPECT_EQ(big.x, 2 * small.x);
    EXPECT_EQ(big.y, 2 * small.y);
    EXPECT_EQ(big.w, 1600 - 2 * (800 - small.w));
    // The title drawn in a font twice the size: about twice as wide, not the old one.
    const int big_title = title_ink_columns(chart.surface(), big.y);
    EXPECT_GT(big_title, 2 * small_title * 9 / 10);
    EXPECT_LT(big_title, 2 * small_title * 11 / 10);
}

}  // namespace
}  // namespace qc
