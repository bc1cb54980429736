#include "platform/window_placement.h"

#include <algorithm>
#include <cmath>

namespace qc {

Area clamped_to(const Area& a, const Area& bounds) {
    const int x0 = std::max(a.x, bounds.x), y0 = std::max(a.y, bounds.y);
    const int x1 = std::min(a.x + a.w, bounds.x + bounds.w), y1 = std::min(a.y + a.h, bounds.y + bounds.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Area fit_frame(int out_w, int out_h, int frame_w, int frame_h) {
    if (out_w <= 0 || out_h <= 0 || frame_w <= 0 || frame_h <= 0) return {};
    long long w = out_w, h = out_h;
    // Exact in whole numbers: the narrower of the two sides decides.
    if (static_cast<long long>(out_w) * frame_h <= static_cast<long long>(out_h) * frame_w)
        h = std::max(1LL, (static_cast<long long>(out_w) * frame_h + frame_w / 2) / frame_w);
    else
        w = std::max(1LL, (static_cast<long long>(out_h) * frame_w + frame_h / 2) / frame_h);
    return {static_cast<int>((out_w - w) / 2), static_cast<int>((out_h - h) / 2), static_cast<int>(w),
            static_cast<int>(h)};
}

namespace {

long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The first output offset whose frame coordinate reaches `f`: ceil(f * shown / frame).
int output_edge(int f, int shown, int frame) {
    return static_cast<int>(-floor_div(-static_cast<long long>(f) * shown, frame));
}

}  // namespace

std::array<int, 2> output_to_frame(const Area& shown, int px, int py, int frame_w, int frame_h) {
    if (shown.w <= 0 || shown.h <= 0 || px < shown.x || py < shown.y || px >= shown.x + shown.w ||
        py >= shown.y + shown.h)
        return {-1, -1};
    return {static_cast<int>(static_cast<long long>(px - shown.x) * frame_w / shown.w),
            static_cast<int>(static_cast<long long>(py - shown.y) * frame_h / shown.h)};
}

Area frame_to_output(const Area& shown, const Area& r, int frame_w, int frame_h) {
    const int x0 = output_edge(r.x, shown.w, frame_w), x1 = output_edge(r.x + r.w, shown.w, frame_w);
    const int y0 = output_edge(r.y, shown.h, frame_h), y1 = output_edge(r.y + r.h, shown.h, frame_h);
    return {shown.x + x0, shown.y + y0, x1 - x0, y1 - y0};
}

namespace {
// What a first window leaves of the usable area, and the room a small screen
// keeps for a panel and the title bar.
constexpr double kFirstShare = 2.0 / 3.0;
constexpr int kSideRoom = 64;
constexpr int kTopRoom = 120;
// A window's title bar and borders, beyond its own size.
constexpr int kTitleRoom = 40;
}  // namespace

std::array<int, 2> first_window_size(const Area& usable, int frame_w, int frame_h) {
    // The frame's own size fits: only a larger step that leaves the third free goes past it.
    const bool own_fits = frame_w <= usable.w && frame_h + kTitleRoom <= usable.h;
    for (auto it = kWindowScales.rbegin(); it != kWindowScales.rend(); ++it) {
        const double w = frame_w * *it, h = frame_h * *it;
        if (own_fits && *it <= 1) return {frame_w, frame_h};
        if (w <= usable.w * kFirstShare + 0.5 && h <= usable.h * kFirstShare + 0.5)
            return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
    }
    const double fit = std::min(double(usable.w - kSideRoom) / frame_w, double(usable.h - kTopRoom) / frame_h);
    const double scale = std::max(kSmallestScale, fit);
    return {static_cast<int>(std::lround(frame_w * scale)), static_cast<int>(std::lround(frame_h * scale))};
}

std::array<int, 2> scaled_window_size(int w, int h, double scale, const Area* usable) {
    if (usable) scale = std::min({scale, double(usable->w) / w, double(usable->h - kTitleRoom) / h});
    scale = std::max(scale, kSmallestScale);
    return {static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale))};
}

WindowPlacement settle_placement(WindowPlacement p, const std::vector<Area>& displays, int frame_w, int frame_h) {
    const int min_w = static_cast<int>(std::lround(frame_w * kSmallestScale));
    const int min_h = static_cast<int>(std::lround(frame_h * kSmallestScale));
    // Without a display to fit, the frame's own size and no limit.
    Area home = displays.empty() ? Area{0, 0, kLargestWindowSide, kLargestWindowSide} : displays.front();
    if (p.has_position) {
        // Where the window's middle is; a window left on a display since
        // unplugged would open out of sight.
        const long long cx = static_cast<long long>(p.x) + p.width / 2, cy = static_cast<long long>(p.y) + p.height / 2;
        const auto on = std::find_if(displays.begin(), displays.end(), [&](const Area& d) {
            return cx >= d.x && cx < static_cast<long long>(d.x) + d.w && cy >= d.y &&
                   cy < static_cast<long long>(d.y) + d.h;
        });
        if (on == displays.end()) p.has_position = false;
        else home = *on;
    }
    if (p.width < min_w || p.height < min_h || p.width > kLargestWindowSide || p.height > kLargestWindowSide) {
        const auto size = displays.empty() ? std::array<int, 2>{frame_w, frame_h} : first_window_size(home, frame_w, frame_h);
        p.width = size[0];
        p.height = size[1];
    }
    // Never larger than the display it opens on.
    p.width = std::max(min_w, std::min(p.width, std::max(home.w, min_w)));
    p.height = std::max(min_h, std::min(p.height, std::max(home.h, min_h)));
    if (p.has_position) {
        p.x = std::clamp(p.x, home.x, std::max(home.x, home.x + home.w - p.width));
        p.y = std::clamp(p.y, home.y, std::max(home.y, home.y + home.h - p.height));
    }
    return p;
}

}  // namespace qc
