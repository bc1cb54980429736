// The focus ring: shown on the window from the first key, around the area
// focused, at output pixels at any scale; gone, with the window exactly as
// before, once the mouse moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/window_placement.h"
#include "view/focus_ring.h"
#include "game_fixture.h"
#include "test_support.h"

namespace qc {
namespace {

constexpr int kW = 1200, kH = 600;


bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

class FocusRing : public test::GameFixture, public ::testing::WithParamInterface<int> {
protected:
    FocusRing() { game.last_audience_step = 1e18; }  // no audience tick between frames

    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
        m.pass();
    }
    SDL_Surface* out() { return SDL_GetWindowSurface(m.window); }
    // The output pixels of the ring around the focused area: its outer edge, and the line width.
    SDL_Rect ring_on_output(int& line) {
        const auto focused = m.focus.focused(game);
        EXPECT_TRUE(focused);
        const SDL_Rect r = focused->rect;
        const Area shown = fit_frame(out()->w, out()->h, kW, kH);
        line = kRingLineWidth * GetParam();
        // The ring's lines stand outside the area and its gap.
        const int outset = kRingGap * GetParam() + kRingLines * line;
        const Area at = frame_to_output(shown, {r.x, r.y, r.w, r.h}, kW, kH);
        const Area ring{at.x - outset, at.y - outset, at.w + 2 * outset, at.h + 2 * outset};
        // On the picture, even around an area at its edge.
        const int x0 = std::max(ring.x, shown.x), y0 = std::max(ring.y, shown.y);
        return {x0, y0, std::min(ring.x + ring.w, shown.x + shown.w) - x0,
                std::min(ring.y + ring.h, shown.y + shown.h) - y0};
    }
    // Every pixel off the ring is as `before`; the ring's three lines are dark, bright, dark.
    void expect_ring_over(const std::vector<Uint32>& before) {
        int line = 0;
        const SDL_Rect ring = ring_on_output(line);
        const SDL_Rect hole{ring.x + kRingLines * line, ring.y + kRingLines * line, ring.w - 2 * kRingLines * line,
                            ring.h - 2 * kRingLines * line};
        const std::vector<Uint32> now = qc::test::pixels_of(out());
        int off_ring_changed = 0;
        for (int y = 0; y < out()->h; ++y)
            for (int x = 0; x < out()->w; ++x) {
                const size_t k = static_cast<size_t>(y) * static_cast<size_t>(out()->w) + static_cast<size_t>(x);
                if ((!inside(ring, x, y) || inside(hole, x, y)) && now[k] != before[k]) ++off_ring_changed;
            }
        EXPECT_EQ(off_ring_changed, 0);
        const int mid = ring.y + ring.h / 2;
        const std::array<int, 3> dark{16, 16, 16}, bright{255, 214, 0};
        for (int d = 0; d < line; ++d) {
            EXPECT_EQ(test::pixel(out(), ring.x + d, mid), dark);
            EXPECT_EQ(test::pixel(out(), ring.x + line + 2 * d, mid), bright);
            EXPECT_EQ(test::pixel(out(), ring.x + line + 2 * d + 1, mid), bright);
            EXPECT_EQ(test::pixel(out(), ring.x + 3 * line + d, mid), dark);
        }
    }
};

TEST_P(FocusRing, ShownWhileKeysAreUsedAndGoneWithTheMouse) {
    SDL_SetWindowSize(m.window, kW * GetParam(), kH * GetParam());
    m.pass();
    m.pass();
    const std::vector<Uint32> before = qc::test::pixels_of(out());
    const SurfacePtr frame_before(SDL_DuplicateSurface(m.surface));
    // A mouse player never sees it.
    test::push_mouse_motion();
    test::push_click(m.window, 700 * GetParam(), 450 * GetParam());  // the paper: nothing there
    m.pass();
    EXPECT_EQ(qc::test::pixels_of(out()), before);
    EXPECT_FALSE(pointer_hidden());

    key(SDLK_TAB);
    expect_ring_over(before);
    EXPECT_TRUE(pointer_hidden());
    EXPECT_TRUE(test::same_pixels(m.surface, frame_before.get(), {0, 0, kW, kH})) << "the frame holds no ring";
    m.pass();
    expect_ring_over(before);  // an idle frame keeps it
    key(SDLK_DOWN);  // moved: nothing is left where it was
    expect_ring_over(before);

    test::push_mouse_motion();
    m.pass();
    EXPECT_EQ(qc::test::pixels_of(out()), before);
    EXPECT_FALSE(pointer_hidden());
}

INSTANTIATE_TEST_SUITE_P(Scales, FocusRing, ::testing::Values(1, 2),
                         [](const auto& scale) { return std::to_string(scale.param) + "x"; });

}  // namespace
}  // namespace qc
