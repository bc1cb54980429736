// Every text at every window size: drawn at the window's pixels, where the
// frame has it at 1x, and whole, from the smallest window the game allows to
// 4K, on the main screen and on each page of the round end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "places.h"
#include "platform/window.h"
#include "platform/window_placement.h"
#include "screens/game.h"
#include "test_support.h"
#include "view/box_gui.h"
#include "view/canvas.h"
#include "view/frame_output.h"
#include "view/scaling.h"
#include "view/sharp_versions.h"

namespace qc {
namespace {

// Odd sizes, each a scale of its own, from the smallest window to 4K; 960 x 480
// shows the frame at 0.8x, where a text's version is as large as its picture scaled.
const SDL_Point kSizes[] = {{600, 300},   {613, 307},   {777, 389},   {940, 470},   {960, 480},
                            {961, 480},   {1001, 500},  {1024, 600},  {1111, 555},  {1300, 650},
                            {1366, 768},  {1599, 799},  {1921, 1081}, {2401, 1201}, {2999, 1500},
                            {3840, 2160}};

std::string size_name(SDL_Point size) { return std::to_string(size.x) + "x" + std::to_string(size.y); }

// The pixels of a picture where the text is more ink than not: its alpha for
// a text on nothing, its palette index (background 0 to text 255) for one on
// its own background.
SDL_Rect strong_ink(SDL_Surface* s) {
    SDL_Rect ink{0, 0, 0, 0};
    const bool indexed = s->format->BytesPerPixel == 1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            Uint32 argb = 0;
            if (!indexed) std::memcpy(&argb, p, 4);
            if ((indexed ? *p : argb >> 24) < 128) continue;
            const SDL_Rect one{x, y, 1, 1};
            if (ink.w == 0) ink = one;
            else SDL_UnionRect(&ink, &one, &ink);
        }
    return ink;
}

// Where two pictures of one size differ.
SDL_Rect differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int w) {
    SDL_Rect out{0, 0, 0, 0};
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] == b[k]) continue;
        const SDL_Rect one{static_cast<int>(k % static_cast<size_t>(w)), static_cast<int>(k / static_cast<size_t>(w)), 1,
                           1};
        if (out.w == 0) out = one;
        else SDL_UnionRect(&out, &one, &out);
    }
    return out;
}

class TextAtEveryScale : public test::GameFixture {
protected:
    TextAtEveryScale() { game.last_audience_step = 1e18; }  // no audience tick between frames

    // A pass that earns nothing, so the counters stay as they are (the
    // income of a pass is the pps the pass before left).
    void still_pass() {
        s.pps = 0;
        run_pass(m);
    }

    void resize(SDL_Point size) {
        SDL_SetWindowSize(m.window, size.x, size.y);
        still_pass();
        still_pass();
    }

    std::vector<Uint32> shown() const { return test::pixels_of(sharp_picture_of(m.surface)->surface); }

    // What the window shows of `t`: the output pixels that change when it
    // is left out. They must lie within its 1x rectangle mapped to the
    // output, and hold all of the strong ink of its version at this scale
    // (a glyph cut by a pane's edge or a clip falls short of it).
    void expect_drawn_whole(TextBox& t) {
        ASSERT_TRUE(t.msg_image) << "no picture of \"" << t.shown_text() << "\"";
        SCOPED_TRACE("\"" + t.shown_text() + "\"");
        const std::vector<Uint32> with = shown();
        SurfacePtr picture = std::move(t.msg_image);
        still_pass();
        const std::vector<Uint32> without = shown();
        t.msg_image = std::move(picture);
        still_pass();
        const SharpPicture& sharp = *sharp_picture_of(m.surface);
        const SDL_Rect drawn = differing(with, without, sharp.surface->w);
        ASSERT_GT(drawn.w, 0) << "not drawn";
        const Area at = sharp.map(area_of(t.msg_image_rect));
        const SDL_Rect mapped{at.x, at.y, at.w, at.h};
        EXPECT_TRUE(SDL_HasIntersection(&drawn, &mapped) && drawn.x >= mapped.x && drawn.y >= mapped.y &&
                    drawn.x + drawn.w <= mapped.x + mapped.w && drawn.y + drawn.h <= mapped.y + mapped.h)
            << "drawn at " << drawn.x << "," << drawn.y << " " << drawn.w << "x" << drawn.h << ", outside "
            << mapped.x << "," << mapped.y << " " << mapped.w << "x" << mapped.h;
        SurfacePtr fallback;
        SDL_Surface* version = sharp_version(t.msg_image.get(), sharp.scale, scaled(t.msg_image->w, sharp.scale),
                                             scaled(t.msg_image->h, sharp.scale), fallback);
        ASSERT_NE(version, nullptr);
        const SDL_Rect ink = strong_ink(version);
        EXPECT_GE(drawn.w, ink.w) << "glyphs cut: " << drawn.w << " of " << ink.w << " columns of ink shown";
        EXPECT_GE(drawn.h, ink.h) << "glyphs cut: " << drawn.h << " of " << ink.h << " rows of ink shown";
    }

    static Area area_of(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }
    static int scaled(int n, double scale) { return std::max(1, static_cast<int>(std::lround(n * scale))); }

    std::vector<TextBox*> main_screen_texts() const {
        const LeftPane& left = game.left;
        std::vector<TextBox*> out{left.quibbet_counter.get(),  left.pps_counter.get(),
                                  left.bear_fed_counter.get(), left.bear_lvl_counter.get(),
                                  left.bear_feed_cost_count.get(), left.pps_line_figure.get()};
        for (const auto& line : left.figure_lines) out.push_back(line.get());
        out.push_back(game.menu.title.get());
        out.push_back(game.menu.help_btn.get());
        for (const auto& lock : game.menu.level_locks) out.push_back(lock.get());
        return out;
    }
};

TEST_F(TextAtEveryScale, EveryTextOfTheMainScreenIsDrawnWhole) {
    // A one-digit count, and the level 10 bear's long line that ends at the pane's edge.
    s.quibbets = 5;
    s.pps = 0;  // the count stays while a text is left out
    s.level = 10;
    s.bear_feed_cost = 18992;
    run_pass(m);
    for (const SDL_Point size : kSizes) {
        SCOPED_TRACE(size_name(size));
        resize(size);
        ASSERT_NE(sharp_picture_of(m.surface), nullptr);
        for (TextBox* t : main_screen_texts())
            if (!t->shown_text().empty()) expect_drawn_whole(*t);
    }
}

TEST_F(TextAtEveryScale, EveryPageOfTheRoundEndIsDrawnWhole) {
    test::play_last_feeding(m);
    ASSERT_FALSE(s.game_running);
    RoundEnd& end = *m.round_end;
    for (const SDL_Point size : kSizes) {
        SCOPED_TRACE(size_name(size));
        resize(size);
        for (int page = 0; page < 10; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            end.page = page;
            still_pass();
            expect_drawn_whole(*end.txt_boxes[static_cast<size_t>(page)]);
        }
        expect_drawn_whole(*end.skip_btn);
    }
}

// ---------------------------------------------------------------- drawings SDL refuses

TEST(StretchedPicture, APalettedPictureIsStretchedAsItsColoursAre) {
    // A text on its own background comes paletted, and SDL stretches no
    // paletted picture onto the window's format.
    SurfacePtr paletted(SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 8, SDL_PIXELFORMAT_INDEX8));
    ASSERT_TRUE(paletted);
    const SDL_Color colours[] = {{0, 0, 0, 255}, {250, 250, 250, 255}, {200, 30, 40, 255}};
    SDL_SetPaletteColors(paletted->format->palette, colours, 0, 3);
    for (int y = 0; y < paletted->h; ++y)
        for (int x = 0; x < paletted->w; ++x)
            static_cast<Uint8*>(paletted->pixels)[y * paletted->pitch + x] = static_cast<Uint8>((x + 2 * y) % 3);
    SurfacePtr colour(SDL_ConvertSurfaceFormat(paletted.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_SetSurfaceBlendMode(colour.get(), SDL_BLENDMODE_NONE);
    const auto canvas = [] {
        SurfacePtr c(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGB888));
        SDL_FillRect(c.get(), nullptr, 0x123456);
        return c;
    };
    SurfacePtr expected = canvas(), drawn = canvas();
    SDL_Rect at{3, 2, 22, 16};
    ASSERT_EQ(SDL_BlitScaled(colour.get(), nullptr, expected.get(), &at), 0) << SDL_GetError();
    at = {3, 2, 22, 16};
    EXPECT_EQ(blit_nearest(paletted.get(), nullptr, drawn.get(), &at), 0) << SDL_GetError();
    EXPECT_EQ(test::pixels_of(drawn.get()), test::pixels_of(expected.get()));
}

int lines_naming(const std::string& said, const std::string& what) {
    int n = 0;
    for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
    return n;
}

TEST(FailedDrawing, APictureLeftOutIsNamedOnStderrOnce) {
    // A locked picture: SDL draws it nowhere.
    SurfacePtr locked(SDL_CreateRGBSurfaceWithFormat(0, 13, 11, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(locked);
    SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_EQ(SDL_LockSurface(locked.get()), 0);
    testing::internal::CaptureStderr();
    for (int k = 0; k < 3; ++k) {
        blit(locked.get(), nullptr, plain.get(), {1, 1, 0, 0});
        blit_scaled(locked.get(), plain.get(), {0, 0, 26, 22});
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_naming(said, "13x11"), 1) << said;
    EXPECT_NE(said.find("could not be drawn"), std::string::npos) << said;
    SDL_UnlockSurface(locked.get());
}

class FailedDrawingOnAScaledWindow : public test::GameFixture {};

TEST_F(FailedDrawingOnAScaledWindow, TheFrameAndItsSharpPictureEachNameWhatTheyLeaveOut) {
    SDL_SetWindowSize(m.window, 2400, 1200);
    run_pass(m);
    run_pass(m);
    ASSERT_NE(sharp_picture_of(m.surface), nullptr);
    // Locked, the picture and its version at the window's scale: SDL draws neither.
    const auto locked = [](int w, int h) {
        SurfacePtr made(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (made) SDL_LockSurface(made.get());
        return made;
    };
    SurfacePtr picture = locked(17, 9);
    ASSERT_TRUE(picture);
    note_sharp_maker(picture.get(), [locked](double, int w, int h) { return locked(w, h); });
    testing::internal::CaptureStderr();
    for (int k = 0; k < 3; ++k) {
        blit(picture.get(), nullptr, m.surface, {5, 5, 0, 0});
        run_pass(m);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_naming(said, "17x9"), 1) << said;
    EXPECT_EQ(lines_naming(said, "34x18"), 1) << said;
    EXPECT_NE(said.find("at the window's scale"), std::string::npos) << said;
    SDL_UnlockSurface(picture.get());
}

}  // namespace
}  // namespace qc
