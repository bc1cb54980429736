#pragma once
// The frame every widget draws on (the layout's fixed size) and what the
// window shows of it at any size. At exactly the frame's size the window
// shows the frame as drawn. At any other size each drawing on the frame is
// drawn a second time at the window's own resolution, on the "sharp
// picture": text in the font at the scaled size, pictures from their larger
// rasters, fills, glows and sparkles at output pixels. The window then shows
// the sharp picture, centred between bars. The frame itself stays what the
// game drew at 1x, so screens and tests read it as before.
//
// This header opens, shows and closes frames; with it come the drawing on a
// frame (blits.h, frame_drawing.h), the sharp picture and the sharp versions
// of pictures (sharp_picture.h, sharp_versions.h) and the scaling of
// pictures (scaling.h).
#include <SDL.h>

#include "view/blits.h"
#include "view/colors.h"
#include "view/frame_drawing.h"
#include "view/scaling.h"
#include "view/sharp_picture.h"
#include "view/sharp_versions.h"

namespace qc {

// The frame surface for `window`, w x h in the window's pixel format, owned
// here until close_frame (or SDL's end).
SDL_Surface* open_frame(SDL_Window* window, int w, int h);
void close_frame(SDL_Surface* frame);

// Shows the finished frame: nothing while the window is hidden or
// minimised; else the frame (1x) or its sharp picture, scaled to fit, with
// bars where the window's shape differs. Only what changed since the last
// showing is sent; nothing when nothing did (a still screen). A surface that
// is no frame of ours is the window's own: SDL updates the window from it.
void present_frame(SDL_Window* window, SDL_Surface* frame);

// The colour of the bars (kBarColor at first) from the frame's next showing on.
void set_bar_color(SDL_Surface* frame, Color c);
// Shows the frame last presented once more, unchanged: for a window whose
// picture the window system lost (exposed) while the game draws no frames.
void show_frame_again(SDL_Window* window, SDL_Surface* frame);

// Null when `frame` is drawn at 1x only (or its window is not shown). The
// drawings kept for the frame's showing are done first: the picture is as drawn so far.
const SharpPicture* sharp_picture_of(SDL_Surface* frame);

}  // namespace qc
