#pragma once
// The ring around the area the keyboard's focus is on. It is drawn over the
// frame's showing, at output pixels, and never on the frame itself: the
// frame stays what the screen drew, and the window shows the ring only while
// the player uses keys or a pad.
#include <SDL.h>

#include <optional>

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

}  // namespace qc
