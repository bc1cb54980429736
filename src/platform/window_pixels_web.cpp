// The browser: the game's picture at the canvas's device pixels. SDL's
// browser driver sizes the canvas at the window's CSS size times the
// device's pixel ratio (and follows resizes and ratio changes), but its
// framebuffer is the CSS size; ours is the canvas's, put on it here.
#include <emscripten.h>

#include "platform/sdl_session.h"
#include "platform/window.h"
#include "platform/window_pixels.h"

namespace qc {

namespace {

// SDL's own framebuffer format: the bytes of a canvas pixel but its alpha.
constexpr Uint32 kCanvasFormat = SDL_PIXELFORMAT_BGR888;
SDL_Window* owner = nullptr;
SurfacePtr pixels;

}  // namespace

// Copies rows of the surface into the canvas's picture, opaque, and puts
// that part on the canvas. The picture is kept between calls (one per size).
EM_JS(void, qc_put_pixels, (const void* at, int pitch, int w, int h, int x, int y, int pw, int ph), {
    var canvas = Module["canvas"];
    var q = Module.qcPixels || (Module.qcPixels = {});
    if (q.canvas !== canvas) {
        q.ctx = canvas.getContext("2d", {alpha: false});
        q.canvas = canvas;
        q.image = null;
    }
    if (!q.image || q.image.width !== w || q.image.height !== h) {
        q.image = q.ctx.createImageData(w, h);
        q.words = new Uint32Array(q.image.data.buffer);
    }
    var words = q.words, row = pitch >> 2, from = (at >> 2) + y * row + x;
    for (var r = 0; r < ph; ++r, from += row) {
        var to = (y + r) * w + x;
        words.set(HEAPU32.subarray(from, from + pw), to);
        for (var k = to, end = to + pw; k < end; ++k) words[k] |= 0xff000000;
    }
    q.ctx.putImageData(q.image, 0, 0, x, y, pw, ph);
});

SDL_Surface* window_pixels(SDL_Window* window) {
    const SDL_Point size = output_size(window);
    if (!window || size.x <= 0 || size.y <= 0) return nullptr;
    if (!pixels || owner != window || pixels->w != size.x || pixels->h != size.y) {
        if (!pixels) at_sdl_quit([] { pixels.reset(); owner = nullptr; });
        pixels.reset();  // the old size goes before the new is made
        pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, kCanvasFormat));
        owner = pixels ? window : nullptr;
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
        qc_put_pixels(pixels->pixels, pixels->pitch, pixels->w, pixels->h, r.x, r.y, r.w, r.h);
    }
}

}  // namespace qc
