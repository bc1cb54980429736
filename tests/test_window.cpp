// The window at any size: the frame fitted with its shape kept, every click
// mapped back to the frame point it shows (nothing on the bars), the first
// size a start picks, the remembered placement with its checks, fullscreen
// and back, a hidden window, and a frame drawn sharp at 2x.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "model/preferences.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "screens/game.h"
#include "shell/main.h"
#include "test_support.h"
#include "view/box_gui.h"
#include "view/frame_output.h"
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

TEST(WindowFit, FirstSizeFitsTheDisplay) {
    struct Case {
        Area usable;
        int w, h;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1200, 600},  {{0, 0, 3840, 2160}, 2400, 1200}, {{0, 0, 1024, 600}, 960, 480},
        {{0, 0, 2560, 1440}, 1500, 750},  {{0, 0, 5120, 2880}, 3000, 1500}, {{0, 0, 1280, 720}, 1200, 600},
        {{0, 0, 800, 480}, 720, 360},     {{0, 0, 640, 400}, 600, 300},     {{0, 27, 1920, 1053}, 1200, 600},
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
    ScaledWindow() { game.start_t = 1e18; }  // no audience tick between frames
    // The window made w x h; two passes: the first shows the resized window,
    // the second draws a whole frame at its scale.
    void resize(int w, int h) {
        SDL_SetWindowSize(m.window, w, h);
        m.pass();
        m.pass();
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
        m.pass();
    }
};

TEST_F(ScaledWindow, ClicksReachWhatTheFrameShowsThereAndNothingOnABar) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1200, 600}, Size{2400, 1200}, Size{1000, 700}, Size{1301, 600}, Size{700, 350}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        resize(size.w, size.h);
        const SDL_Rect q = game.quibbet_button->rect;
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
            m.pass();
            EXPECT_EQ(mouse_position().x, -1);
            EXPECT_EQ(s.quibbets.value(), q_before);
            EXPECT_EQ(s.t_bear_fed, fed);
        }
    }
}

TEST_F(ScaledWindow, AtOneToOneTheWindowShowsTheFrameAsDrawn) {
    m.pass();
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    ASSERT_EQ(out->w, kW);
    EXPECT_TRUE(test::same_pixels(out, m.screen, {0, 0, kW, kH}));
    EXPECT_EQ(sharp_picture_of(m.screen), nullptr);
}

TEST_F(ScaledWindow, BarsAreDrawnAndThePictureSitsBetweenThem) {
    resize(2400, 1400);
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    ASSERT_EQ(out->h, 1400);
    const auto bar = test::pixel(out, 1200, 20), other_bar = test::pixel(out, 1200, 1390);
    EXPECT_EQ(bar, other_bar);
    // Right under the top bar: the frame's top row (the left pane's cream, then the paper).
    EXPECT_EQ(test::pixel(out, 10, 100), test::pixel(m.screen, 5, 0));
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
    const SharpPicture* sharp = sharp_picture_of(m.screen);
    ASSERT_NE(sharp, nullptr);
    ASSERT_EQ(sharp->surface->w, 2400);
    // The frame at 1x, scaled up the two ways a scaler would: neither is what the window shows.
    SurfacePtr smooth = smooth_scaled(m.screen, 2400, 1200);
    SurfacePtr doubled(SDL_CreateRGBSurfaceWithFormat(0, 2400, 1200, 32, m.screen->format->format));
    SDL_BlitScaled(m.screen, nullptr, doubled.get(), nullptr);
    struct Region {
        const char* what;
        SDL_Rect at;  // in the frame
    };
    const Region regions[] = {{"the menu's title", game.title_img->msg_image_rect},
                              {"the Help link", game.help_btn->msg_image_rect},
                              {"the quibbet counter", game.quibbet_counter->msg_image_rect},
                              {"an app icon", game.app_buttons.front()->rect}};
    for (const Region& r : regions) {
        SCOPED_TRACE(r.what);
        const SDL_Rect at{2 * r.at.x, 2 * r.at.y, 2 * r.at.w, 2 * r.at.h};
        const double shown = edge_energy(sharp->surface, at);
        EXPECT_GT(shown, 1.3 * edge_energy(smooth.get(), at));
        EXPECT_LT(doubled_share(sharp->surface, at), 0.5 * doubled_share(doubled.get(), at));
    }
}

// The picture's pixels, row by row (a sharp picture lies inside the window's surface).
std::vector<Uint32> pixels_of(SDL_Surface* s) {
    std::vector<Uint32> all;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        all.insert(all.end(), row, row + s->w);
    }
    return all;
}

TEST_F(ScaledWindow, AFrameDrawnAgainOnlyWhereItChangedIsTheFrameDrawnWhole) {
    for (const SDL_Point size : {SDL_Point{2400, 1200}, SDL_Point{1000, 500}, SDL_Point{3840, 2160}}) {
        SCOPED_TRACE(size.x);
        resize(size.x, size.y);
        m.pass();
        const std::vector<Uint32> before = pixels_of(SDL_GetWindowSurface(m.window));
        s.quibbets = s.quibbets.value() + 12345;  // the counter changes, nothing else
        m.pass();
        const std::vector<Uint32> changed = pixels_of(SDL_GetWindowSurface(m.window));
        EXPECT_NE(changed, before);
        // The same state, every drawing done again (a picture read is taken as drawn on: nothing is kept).
        ASSERT_NE(sharp_picture_of(m.screen), nullptr);
        m.pass();
        EXPECT_EQ(pixels_of(SDL_GetWindowSurface(m.window)), changed);
    }
}

TEST_F(ScaledWindow, AHiddenWindowDrawsNothingWhileIncomeGoesOn) {
    resize(2400, 1200);
    s.level = 4;  // 20 quibbets a second: 2 a pass, from the next pass on
    m.pass();
    SDL_Surface* out = SDL_GetWindowSurface(m.window);
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 1, 2, 3));
    // Hidden (the dummy driver has no minimising; a minimised window takes the same way).
    SDL_HideWindow(m.window);
    // The frame the widgets draw on is not drawn either (the counter would change on it).
    SDL_FillRect(m.screen, nullptr, SDL_MapRGB(m.screen->format, 4, 5, 6));
    const double before = s.quibbets.value();
    for (int k = 0; k < 10; ++k) m.pass();
    EXPECT_EQ(s.quibbets.value(), before + 20);
    EXPECT_EQ(test::pixel(out, 1200, 600), (std::array<int, 3>{1, 2, 3})) << "nothing presented";
    for (const SDL_Point p : {SDL_Point{0, 0}, m.point_of("quibbet"), SDL_Point{kW - 1, kH - 1}})
        EXPECT_EQ(test::pixel(m.screen, p.x, p.y), (std::array<int, 3>{4, 5, 6})) << "drawn at " << p.x << "," << p.y;
    EXPECT_EQ(sharp_picture_of(m.screen), nullptr);
    SDL_ShowWindow(m.window);
    m.pass();
    EXPECT_NE(test::pixel(SDL_GetWindowSurface(m.window), 1200, 600), (std::array<int, 3>{1, 2, 3}));
}

TEST_F(ScaledWindow, AltEnterGoesFullscreenAndBackToTheSizeItHad) {
    SDL_SetWindowSize(m.window, 900, 450);
    m.pass();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    e.key.windowID = SDL_GetWindowID(m.window);
    SDL_PushEvent(&e);
    m.pass();
    EXPECT_NE(SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_TRUE(game_window_placement().fullscreen);
    // F11 is still the key that saves and quits; Alt+Enter never reached the game.
    EXPECT_TRUE(s.game_running);
    SDL_PushEvent(&e);
    m.pass();
    EXPECT_EQ(SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 450);
}

TEST(WindowRemembered, TheNextStartOpensAsTheLastOneEnded) {
    test::Seams seams;
    test::GameDir dir;
    {
        Main m;
        SDL_SetWindowSize(m.window, 900, 450);
        SDL_SetWindowPosition(m.window, 30, 40);
        m.pass();
        m.request_exit();
        m.pass();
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
        EXPECT_EQ(m.screen->w, kW);
        EXPECT_EQ(m.screen->h, kH);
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
