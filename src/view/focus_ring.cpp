#include "view/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/window.h"
#include "platform/window_pixels.h"
#include "platform/window_placement.h"

namespace qc {

namespace {

constexpr SDL_Color kRingDark{16, 16, 16, 255};
constexpr SDL_Color kRingBright{255, 214, 0, 255};

// One side of a ring on the window's pixels, with the pixels it covers.
struct Strip {
    SDL_Rect at;
    std::vector<Uint32> under;
};

struct RingState {
    SDL_Surface* frame = nullptr;
    std::optional<SDL_Rect> wanted;
    // What is drawn on the window's pixels now, and on which surface.
    SDL_Surface* drawn_on = nullptr;
    int drawn_w = 0, drawn_h = 0;
    std::vector<Strip> strips;
};

std::vector<RingState>& rings() {
    static std::vector<RingState> all;
    return all;
}

RingState* ring_of(SDL_Surface* frame) {
    for (RingState& r : rings())
        if (r.frame == frame) return &r;
    return nullptr;
}

Uint32* pixel_at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

void copy_strip(SDL_Surface* s, Strip& strip, bool save) {
    if (save) strip.under.resize(static_cast<size_t>(strip.at.w) * static_cast<size_t>(strip.at.h));
    size_t k = 0;
    for (int y = strip.at.y; y < strip.at.y + strip.at.h; ++y) {
        Uint32* row = pixel_at(s, strip.at.x, y);
        if (save) std::copy(row, row + strip.at.w, strip.under.begin() + static_cast<long>(k));
        else std::copy(strip.under.begin() + static_cast<long>(k), strip.under.begin() + static_cast<long>(k) + strip.at.w, row);
        k += static_cast<size_t>(strip.at.w);
    }
}

// The four sides of a frame `width` wide just inside `r`, clipped to the surface.
std::vector<SDL_Rect> sides(const SDL_Rect& r, int width, const SDL_Rect& bounds) {
    const SDL_Rect all[] = {{r.x, r.y, r.w, width},
                            {r.x, r.y + r.h - width, r.w, width},
                            {r.x, r.y + width, width, r.h - 2 * width},
                            {r.x + r.w - width, r.y + width, width, r.h - 2 * width}};
    std::vector<SDL_Rect> out;
    for (const SDL_Rect& side : all) {
        SDL_Rect clipped;
        if (side.w > 0 && side.h > 0 && SDL_IntersectRect(&side, &bounds, &clipped)) out.push_back(clipped);
    }
    return out;
}

SDL_Rect grown(const SDL_Rect& r, int by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

void send(SDL_Window* window, const std::vector<Strip>& strips) {
    std::vector<SDL_Rect> rects;
    for (const Strip& s : strips) rects.push_back(s.at);
    send_window_rects(window, rects);
}

// Whether the ring around `r` crosses `text`: it meets the ring's lines,
// which stand on the frame even around an area at its edge.
bool ring_crosses(const SDL_Rect& r, const SDL_Rect& text, const SDL_Rect& frame) {
    // A pixel more each way: the edges of a scaled window are rounded.
    const SDL_Rect reach = grown(r, kRingReach + 1);
    SDL_Rect outer, both;
    if (text.w <= 0 || text.h <= 0 || !SDL_IntersectRect(&reach, &frame, &outer) ||
        !SDL_IntersectRect(&outer, &text, &both))
        return false;
    const SDL_Rect hole = grown(outer, -(kRingLines * kRingLineWidth + 1));
    return !(text.x >= hole.x && text.y >= hole.y && text.x + text.w <= hole.x + hole.w &&
             text.y + text.h <= hole.y + hole.h);
}

}  // namespace

SDL_Rect ring_clear_of(SDL_Rect area, const std::vector<SDL_Rect>& texts, const SDL_Rect& frame) {
    constexpr int m = kRingReach + 1;
    // Drawing a side in may bring the ring onto a text it cleared: again until none is crossed.
    for (size_t round = 0; round <= texts.size(); ++round) {
        bool moved = false;
        for (const SDL_Rect& t : texts) {
            if (!ring_crosses(area, t, frame)) continue;
            const int right = area.x + area.w, bottom = area.y + area.h;
            const SDL_Rect ways[] = {{area.x, t.y + t.h + m, area.w, bottom - (t.y + t.h + m)},
                                     {area.x, area.y, area.w, t.y - m - area.y},
                                     {t.x + t.w + m, area.y, right - (t.x + t.w + m), area.h},
                                     {area.x, area.y, t.x - m - area.x, area.h}};
            // The side drawn in the least (a text inside the area's corner goes
            // past the side it is nearest).
            const SDL_Rect* best = nullptr;
            int least = 0;
            for (const SDL_Rect& way : ways) {
                const int by = (area.w - way.w) + (area.h - way.h);
                if (way.w > 0 && way.h > 0 && !ring_crosses(way, t, frame) && (!best || by < least)) {
                    best = &way;
                    least = by;
                }
            }
            if (!best) continue;  // no side clears it: the ring as it is
            area = *best;
            moved = true;
        }
        if (!moved) break;
    }
    return area;
}

void set_focus_ring(SDL_Surface* frame, std::optional<SDL_Rect> area) {
    RingState* r = ring_of(frame);
    if (!r) {
        if (!area) return;
        rings().push_back({});
        r = &rings().back();
        r->frame = frame;
    }
    r->wanted = area;
}

RingOverShowing::RingOverShowing(SDL_Window* window, SDL_Surface* frame) : window_(window), frame_(frame) {
    RingState* r = ring_of(frame);
    if (!r || r->strips.empty() || !window_shown(window)) return;
    SDL_Surface* out = window_pixels(window);
    // A new window surface holds no ring: the showing draws and sends all of
    // it, and the old ring's place, perhaps past the new one's edge, is no
    // place on it.
    if (out == r->drawn_on && out->w == r->drawn_w && out->h == r->drawn_h)
        for (Strip& s : r->strips) copy_strip(out, s, false);
    else
        r->strips.clear();
    // Sent below with the ring's new place, unless this showing sends all.
    r->drawn_on = nullptr;
}

namespace {

// Where the ring around the frame's `wanted` stands on `out`, and its line's width there.
struct RingPlace {
    Area at;
    int line;
};

RingPlace ring_place(const SDL_Surface* out, const SDL_Surface* frame, const SDL_Rect& wanted) {
    const Area shown = fit_frame(out->w, out->h, frame->w, frame->h);
    const SDL_Rect area = grown(wanted, kRingGap);
    Area at = frame_to_output(shown, {area.x, area.y, area.w, area.h}, frame->w, frame->h);
    // Never wider than its frame pixels at scale: the ring keeps within its reach.
    const int line = std::max(1, static_cast<int>(kRingLineWidth * double(shown.w) / frame->w));
    // The ring's four lines stand outside the gap: a small label keeps
    // every pixel of its text clear of them.
    at = {at.x - kRingLines * line, at.y - kRingLines * line, at.w + 2 * kRingLines * line,
          at.h + 2 * kRingLines * line};
    // Kept on the picture: an area at its edge gets all four sides.
    return {clamped_to(at, shown), line};
}

// Draws the ring on `out`, keeping in `strips` the pixels it covers.
void draw_ring(SDL_Surface* out, const RingPlace& place, std::vector<Strip>& strips) {
    const int line = place.line;
    const SDL_Rect bounds{0, 0, out->w, out->h};
    // Outside in: dark, bright (two lines wide), dark.
    const struct {
        int inset, width;
        SDL_Color c;
    } layers[] = {{0, line, kRingDark}, {line, 2 * line, kRingBright}, {3 * line, line, kRingDark}};
    for (const auto& layer : layers) {
        const SDL_Rect ring = grown({place.at.x, place.at.y, place.at.w, place.at.h}, -layer.inset);
        const Uint32 colour = SDL_MapRGB(out->format, layer.c.r, layer.c.g, layer.c.b);
        for (const SDL_Rect& side : sides(ring, layer.width, bounds)) {
            Strip strip{side, {}};
            copy_strip(out, strip, true);
            SDL_FillRect(out, &side, colour);
            strips.push_back(std::move(strip));
        }
    }
}

}  // namespace

RingOverShowing::~RingOverShowing() {
    RingState* r = ring_of(frame_);
    if (!r || !window_shown(window_)) return;
    SDL_Surface* out = window_pixels(window_);
    if (!out || out->format->BytesPerPixel != 4) return;
    std::vector<Strip> lifted = std::move(r->strips);
    r->strips.clear();
    if (r->wanted) {
        draw_ring(out, ring_place(out, frame_, *r->wanted), r->strips);
        r->drawn_on = out;
        r->drawn_w = out->w;
        r->drawn_h = out->h;
    }
    // Where the ring was and where it is now; the rest of the window is as the showing left it.
    send(window_, lifted);
    send(window_, r->strips);
}

}  // namespace qc
