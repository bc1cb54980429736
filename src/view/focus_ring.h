#pragma once
// The ring around the area the keyboard's focus is on. It is drawn over the
// frame's showing, at output pixels, and never on the frame itself: the
// frame stays what the screen drew, and the window shows the ring only while
// the player uses keys or a pad.
#include <SDL.h>

#include <optional>
#include <vector>

namespace qc {

// From the next showing of `frame` on: a ring around `area` (frame pixels),
// or none.
void set_focus_ring(SDL_Surface* frame, std::optional<SDL_Rect> area);

// Lives through one showing of `frame` on `window`: takes the ring shown
// last off the window's pixels before the frame is shown, so that what is
// shown is drawn on the frame's own pixels, and draws the ring asked for
// once it is, sending the pixels it changed.
class RingOverShowing {
public:
    RingOverShowing(SDL_Window* window, SDL_Surface* frame);
    ~RingOverShowing();
    RingOverShowing(const RingOverShowing&) = delete;
    RingOverShowing& operator=(const RingOverShowing&) = delete;

private:
    SDL_Window* window_;
    SDL_Surface* frame_;
};

// The ring's looks: two dark lines with a bright one of two lines' width
// between (four lines in all), so that one of them stands out on any
// background, at this many output pixels each per frame pixel of scale, and
// this far outside the area.
inline constexpr int kRingLineWidth = 2;
inline constexpr int kRingLines = 4;
inline constexpr int kRingGap = 3;
// How far out the ring reaches from the area it marks, in frame pixels (on a
// window shown at half the frame's size or more).
inline constexpr int kRingReach = kRingGap + kRingLines * kRingLineWidth;

// What the ring goes around in place of `area` so that it leaves each of
// `texts` (the rectangles of texts drawn near it) whole: a side whose ring
// would cross a text is drawn in past it, the side that moves the least.
// `frame`: the frame's rectangle, which the ring keeps on.
SDL_Rect ring_clear_of(SDL_Rect area, const std::vector<SDL_Rect>& texts, const SDL_Rect& frame);

}  // namespace qc
