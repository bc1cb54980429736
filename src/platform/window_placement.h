#pragma once
// The arithmetic of the game's window, without SDL (the preferences file in
// the model keeps a placement too): how the fixed frame fits any window with
// its shape kept, how a point of the window maps back to the frame, the size
// a first start picks, and a remembered placement checked against the
// displays connected now.
#include <array>
#include <vector>

namespace qc {

// A rectangle in whole pixels: x, y, width, height.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Area&) const = default;
};

// The window as the player left it. The size and position are the windowed
// ones, kept while the window is maximised or fullscreen, so that leaving
// either brings them back.
struct WindowPlacement {
    int width = 0, height = 0;  // 0: none remembered, a first start picks one
    int x = 0, y = 0;
    bool has_position = false;
    bool maximised = false;
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

// The sizes a first start chooses from, as multiples of the frame.
inline constexpr std::array<double, 7> kWindowScales{0.75, 1, 1.25, 1.5, 2, 2.5, 3};
// Below half size the text no longer reads.
inline constexpr double kSmallestScale = 0.5;
// The largest window a placement may ask for, either way.
inline constexpr int kLargestWindowSide = 16384;

// The part of `a` that lies inside `bounds`: none (0 wide or high) when they do not meet.
Area clamped_to(const Area& a, const Area& bounds);

// The frame (frame_w x frame_h) made as large as fits `out_w` x `out_h` with
// its shape kept, in the middle: the bars on either side are equal (to a pixel).
Area fit_frame(int out_w, int out_h, int frame_w, int frame_h);

// The frame pixel that the output pixel (px, py) shows, for a frame shown at
// `shown`; {-1, -1} on a bar, where nothing of the frame is.
std::array<int, 2> output_to_frame(const Area& shown, int px, int py, int frame_w, int frame_h);

// The output pixels that show the frame rectangle `r`: exactly those that
// output_to_frame maps into it.
Area frame_to_output(const Area& shown, const Area& r, int frame_w, int frame_h);

// A first start's window size on a display whose usable area is `usable`:
// the frame's own size whenever it fits with the window's title, or a larger
// scale of kWindowScales that still leaves a third of the area free; on a
// screen too small for the frame's size, the largest smaller scale that
// leaves that third, or else the largest size that fits with room for a
// panel and the window's title (never below half size).
std::array<int, 2> first_window_size(const Area& usable, int frame_w, int frame_h);

// A second window's size (the stock chart's) for a design of w x h shown at
// `scale`, as large as the game shows its frame: made smaller, its shape
// kept, where it would not fit `usable` (none: no display known) with its
// title bar, and never below half the design.
std::array<int, 2> scaled_window_size(int w, int h, double scale, const Area* usable);

// A remembered placement made good for the displays connected now (their
// usable areas): a missing or too small size gives the first size, a size
// larger than every display is cut to the largest, and a position is kept
// only while the window's middle lies on one of them. With no display known,
// the frame's own size, and a remembered size as it is.
WindowPlacement settle_placement(WindowPlacement p, const std::vector<Area>& displays, int frame_w, int frame_h);

}  // namespace qc
