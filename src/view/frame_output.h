#pragma once
// The frame every widget draws on (the layout's fixed size) and what the
// window shows of it at any size. At exactly the frame's size the window
// shows the frame as drawn. At any other size each drawing on the frame is
// drawn a second time at the window's own resolution, on the "sharp
// picture": text in the font at the scaled size, pictures from their larger
// rasters, fills, glows and sparkles at output pixels. The window then shows
// the sharp picture, centred between bars. The frame itself stays what the
// game drew at 1x, so screens and tests read it as before.
#include <SDL.h>

#include <functional>

#include "platform/sdl_session.h"
#include "platform/window_placement.h"
#include "view/colors.h"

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

// While one lives, the drawings on its frame are kept, and done when it ends:
// those of a frame drawn like the last one (the same pictures, texts, colours
// and places, in the same order) only where they differ from the last
// frame's, and not at all when none does. The pixels are the same as if each
// had been done at once. Reading the frame meanwhile (settle_frame) does
// what is kept first. Nested ones end with the outermost.
class FrameDrawing {
public:
    explicit FrameDrawing(SDL_Surface* frame);
    ~FrameDrawing();
    FrameDrawing(const FrameDrawing&) = delete;
    FrameDrawing& operator=(const FrameDrawing&) = delete;

private:
    SDL_Surface* frame_;
};
// Before the frame's pixels are read: what is kept is done now.
void settle_frame(SDL_Surface* frame);
// Before they are written other than through the drawings below (an effect's
// pixels, a kept copy put back): `area` of the frame, or all of it (null).
void frame_written(SDL_Surface* frame, const SDL_Rect* area = nullptr);
// The bars' colour beside a frame whose shape differs from the window's.
// The main screen's: its left pane's cream, a shade darker, so that the bars
// frame the picture without drawing the eye. A screen of another colour (a
// black one) gets bars of its own colour.
inline constexpr Color kBarColor{226, 214, 204};
// The colour of the bars from the frame's next showing on.
void set_bar_color(SDL_Surface* frame, Color c);
// Shows the frame last presented once more, unchanged: for a window whose
// picture the window system lost (exposed) while the game draws no frames.
void show_frame_again(SDL_Window* window, SDL_Surface* frame);

// The sharp picture of a frame while its window shows it at another scale.
struct SharpPicture {
    SDL_Surface* surface = nullptr;  // the frame at output pixels, without the bars
    int frame_w = 0, frame_h = 0;
    double scale = 1;  // output pixels per frame pixel
    // A rectangle of the frame on the sharp picture.
    Area map(const Area& r) const { return frame_to_output({0, 0, surface->w, surface->h}, r, frame_w, frame_h); }
};
// Null when `frame` is drawn at 1x only (or its window is not shown). The
// drawings kept for the frame's showing are done first: the picture is as drawn so far.
const SharpPicture* sharp_picture_of(SDL_Surface* frame);
// Whether `surface` is the frame of a hidden or minimised window: nothing is drawn on it then.
bool frame_hidden(SDL_Surface* surface);

// How a picture is made again at the output's resolution: given the scale and
// the output size its whole rectangle covers, its sharp version (null: none).
using SharpMaker = std::function<SurfacePtr(double scale, int w, int h)>;
// Attaches the maker to a picture (a rendered text, a decoded file). Pictures
// without one are scaled up smoothly when drawn on a sharp picture.
void note_sharp_maker(SDL_Surface* picture, SharpMaker make);

// Drawing on a frame, mirrored on its sharp picture. `dst` need not be a
// frame: then these are SDL_FillRect and SDL_BlitSurface / SDL_BlitScaled.
void fill_rect(SDL_Surface* dst, const SDL_Rect* r, Color c);
void blit(SDL_Surface* src, const SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect dst_at);
void blit_scaled(SDL_Surface* src, SDL_Surface* dst, SDL_Rect to);

// SDL_BlitScaled(src, part, dst, at), the same pixels to the bit: a blended
// ARGB picture on an RGB surface (the squashed quibbet, a frame or more of
// every click) is done here in a few operations a pixel instead of SDL's
// general loop with six divisions; anything else goes to SDL.
int blit_nearest(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at);

// A picture scaled to w x h with a smooth filter, in 32-bit ARGB (alpha kept).
SurfacePtr smooth_scaled(SDL_Surface* src, int w, int h);

}  // namespace qc
