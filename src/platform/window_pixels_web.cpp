// The browser: the game's picture at the canvas's device pixels. SDL's
// browser driver sizes the canvas at the window's CSS size times the
// device's pixel ratio (and follows resizes and ratio changes), but its
// framebuffer is the CSS size; ours is the canvas's, put on it here.
#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "platform/sdl_session.h"
#include "platform/window.h"
#include "platform/window_pixels.h"

namespace qc {

namespace {

// The desktop window's format, not the canvas's (whose bytes are R, G, B, A): the game's pictures
// are ARGB, and SDL and our own scaling have their fast blits for ARGB onto RGB888 alone (onto
// BGR888 every blend went through SDL's slow generic blitter). Red and blue swap when put.
constexpr Uint32 kCanvasFormat = SDL_PIXELFORMAT_RGB888;
SDL_Window* owner = nullptr;
SurfacePtr pixels;

// The canvas's picture (R, G, B, A bytes), kept between frames: only the
// changed parts are made again, in place, and put from the wasm memory itself.
std::vector<Uint32> picture;

// Puts part of the picture at `at` (w x h) on the canvas. The ImageData is a
// view of the wasm memory, made again when that grew (its buffer is then new).
EM_JS(void, qc_put_pixels, (const void* at, int w, int h, int x, int y, int pw, int ph), {
    var canvas = Module["canvas"];
    var q = Module.qcPixels || (Module.qcPixels = {});
    if (q.canvas !== canvas) {
        q.ctx = canvas.getContext("2d", {alpha: false});
        q.canvas = canvas;
        q.image = null;
    }
    if (!q.image || q.at !== at || q.image.width !== w || q.image.height !== h ||
        q.image.data.buffer !== HEAPU8.buffer) {
        q.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, w * h * 4), w, h);
        q.at = at;
    }
    q.ctx.putImageData(q.image, 0, 0, x, y, pw, ph);
});

// The surface's pixels in `r` into the picture: opaque, red and blue swapped.
void to_picture(const SDL_Surface& from, const SDL_Rect& r) {
    for (int row = r.y; row < r.y + r.h; ++row) {
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from.pixels) +
                                                         static_cast<ptrdiff_t>(row) * from.pitch) + r.x;
        Uint32* out = picture.data() + static_cast<size_t>(row) * static_cast<size_t>(from.w) + r.x;
        for (int k = 0; k < r.w; ++k) {
            const Uint32 p = in[k];
            out[k] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
        }
    }
}

}  // namespace

SDL_Surface* window_pixels(SDL_Window* window) {
    const SDL_Point size = output_size(window);
    if (!window || size.x <= 0 || size.y <= 0) return nullptr;
    if (!pixels || owner != window || pixels->w != size.x || pixels->h != size.y) {
        if (!pixels) at_sdl_quit([] { pixels.reset(); owner = nullptr; std::vector<Uint32>().swap(picture); });
        pixels.reset();  // the old size goes before the new is made
        std::vector<Uint32>().swap(picture);
        pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, kCanvasFormat));
        owner = pixels ? window : nullptr;
        if (pixels) picture.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0xff000000u);
    }
    return pixels.get();
}

void send_window_pixels(SDL_Window* window) {
    if (!pixels || window != owner) return;
    const SDL_Rect all{0, 0, pixels->w, pixels->h};
    send_window_pixels(window, &all, 1);
}

void send_window_pixels(SDL_Window* window, const SDL_Rect* rects, int count) {
    if (!pixels || window != owner) return;
    for (int k = 0; k < count; ++k) {
        SDL_Rect r = rects[k];
        const SDL_Rect bounds{0, 0, pixels->w, pixels->h};
        if (!SDL_IntersectRect(&r, &bounds, &r)) continue;
        to_picture(*pixels, r);
        qc_put_pixels(picture.data(), pixels->w, pixels->h, r.x, r.y, r.w, r.h);
    }
}

}  // namespace qc
