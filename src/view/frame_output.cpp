#include "view/frame_output.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/picture_rasters.h"
#include "platform/window.h"
#include "platform/window_pixels.h"
#include "view/focus_ring.h"
#include "view/frame_record.h"
#include "view/rects.h"
#include "view/sharp_mirror.h"
#include "view/sharp_versions.h"

namespace qc {

namespace {

// Sent again at least this often, whatever else: a window system that lost
// the window's picture without telling is mended within this time (a window
// resized by another program under load can miss its picture with no expose
// after it). One that tells (an expose) gets it at the next frame.
constexpr Uint64 kResendMs = 1000;

// SDL replaces a window's surface (and frees its pixels) whenever the
// window's size changes, and the new one often comes at the freed one's
// address: a surface is told apart by a mark we leave in its userdata, which
// a new one lacks. True when `out` is not the surface last marked for `r`.
std::uintptr_t last_mark = 0;
bool mark_surface(SDL_Surface* out, std::uintptr_t& mark) {
    if (mark != 0 && out->userdata == reinterpret_cast<void*>(mark)) return false;
    mark = ++last_mark;
    out->userdata = reinterpret_cast<void*>(mark);
    return true;
}

// Marks a frame's window exposed: its picture is sent at the next frame even
// if unchanged. Runs as SDL queues the event, before the game reads it.
int watch_exposes(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_EXPOSED)
        for (auto& r : frames())
            if (r->window && SDL_GetWindowID(r->window) == e->window.windowID) r->exposed = true;
    return 1;
}

}  // namespace

SDL_Surface* open_frame(SDL_Window* window, int w, int h) {
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    if (SDL_Surface* ws = window_pixels(window)) format = ws->format->format;
    SurfacePtr frame(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    if (!frame) return nullptr;
    static bool watching = false;
    if (!watching) {
        SDL_AddEventWatch(watch_exposes, nullptr);
        watching = true;
        at_sdl_quit([] {
            SDL_DelEventWatch(watch_exposes, nullptr);
            watching = false;
        });
    }
    if (frames().empty())
        at_sdl_quit([] {
            frames().clear();
            forget_sharp_versions();
        });
    auto r = std::make_unique<FrameRecord>();
    r->window = window;
    r->frame = std::move(frame);
    SDL_Surface* out = r->frame.get();
    frames().push_back(std::move(r));
    return out;
}

void close_frame(SDL_Surface* frame) {
    std::erase_if(frames(), [&](const auto& r) { return r->frame.get() == frame; });
}

const SharpPicture* sharp_picture_of(SDL_Surface* frame) {
    FrameRecord* r = sharp_record(frame);
    if (!r) return nullptr;
    // Read or drawn on directly: what is kept so far is drawn now.
    run_pending(*r, nullptr);
    r->direct = true;
    return &r->sharp;
}

namespace {

// What a frame shown brings of its drawings at output size, and what the
// sharp picture held before.
struct ShownDrawings {
    std::vector<SharpOp> drawn;
    bool direct = false;  // drawn on the sharp picture directly too
    bool known = false;   // `before` tells all that was on it
    std::vector<SharpOp::Key> before;
};

ShownDrawings take_drawings(FrameRecord& r) {
    // Shown while it is drawn: as far as it is drawn.
    if (r.drawing_depth > 0) do_kept(r, false);
    ShownDrawings out;
    out.drawn = std::exchange(r.pending, {});
    out.direct = std::exchange(r.direct, false);
    out.known = std::exchange(r.last_known, false);
    out.before = std::exchange(r.last_keys, {});
    // Only the showing of a frame drawn anew ages the sharp versions: the
    // effect frames shown within one wait draw a pane or two, and counted,
    // they made the rest of the screen idle (the paper alone is 8 MB at 2x),
    // to be decoded and scaled again at the next frame, every pass of a click.
    age_sharp_versions(std::exchange(r.drawn_by_drawing, false) || !r.uses_drawing);
    return out;
}

// How the sharp picture took a frame.
struct SharpChange {
    bool made = true;              // false: no view into the window surface could be made
    bool changed = false;          // some of it was drawn again
    std::optional<SDL_Rect> part;  // where, when not all over
};

SharpChange sharp_change(bool made, bool changed) {
    SharpChange change;
    change.made = made;
    change.changed = changed;
    return change;
}

// A new view into the window surface `out` (a resize), showing the frame
// scaled until the next is drawn at its scale.
bool make_sharp_view(FrameRecord& r, SDL_Surface* out, const Area& shown) {
    auto* at = static_cast<Uint8*>(out->pixels) + shown.y * out->pitch + shown.x * out->format->BytesPerPixel;
    r.sharp_surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(at, shown.w, shown.h, 32, out->pitch, out->format->format));
    if (!r.sharp_surface) return false;
    r.sharp = {r.sharp_surface.get(), r.frame->w, r.frame->h, double(shown.w) / r.frame->w};
    want_rasters_for(r.sharp.scale);
    fill_from_frame(r);
    return true;
}

// Where this frame's drawings differ from the last frame's, when that is known.
std::optional<SDL_Rect> differing_part(const ShownDrawings& t) {
    if (!t.known || t.direct || t.before.size() != t.drawn.size()) return std::nullopt;
    SDL_Rect dirty{0, 0, 0, 0};
    for (size_t k = 0; k < t.drawn.size(); ++k)
        if (!(t.drawn[k].key == t.before[k])) {
            add_rect(dirty, t.drawn[k].key.bounds);
            add_rect(dirty, t.before[k].bounds);
        }
    return dirty;
}

// The drawings again on the sharp picture as it stands, only where they
// differ from the last frame's when that is known.
SharpChange redraw_sharp(FrameRecord& r, const ShownDrawings& t) {
    SharpChange change = sharp_change(true, t.direct);
    std::optional<SDL_Rect> limit;  // none: everything drawn again
    // Missed frames: the frame scaled below whatever this one leaves undrawn.
    if (r.stale) fill_from_frame(r);
    else limit = change.part = differing_part(t);
    if (!limit || limit->w > 0) {
        draw_sharp_ops(t.drawn, r.sharp_surface.get(), limit ? &*limit : nullptr);
        change.changed = true;
    }
    r.last_keys.reserve(t.drawn.size());
    for (const SharpOp& op : t.drawn) r.last_keys.push_back(op.key);
    r.last_known = !t.direct;
    return change;
}

// The sharp picture of a frame shown at other than 1x: none at 1x, a new
// one for a new size or surface, else the old one drawn again.
SharpChange update_sharp(FrameRecord& r, SDL_Surface* out, const Area& shown, bool new_surface,
                         const ShownDrawings& t) {
    if (shown.w == r.frame->w && shown.h == r.frame->h) {
        r.sharp_surface.reset();
        return sharp_change(true, t.direct);
    }
    if (!r.sharp_surface || new_surface || r.sharp_surface->w != shown.w || r.sharp_surface->h != shown.h)
        return sharp_change(make_sharp_view(r, out, shown), true);
    return redraw_sharp(r, t);
}

// What of the window to send: all of it (none), a part, or nothing at all
// (an empty part) when the window shows this frame already.
std::optional<SDL_Rect> part_to_send(FrameRecord& r, SDL_Surface* out, const Area& shown, bool new_surface,
                                     Uint64 now, const SharpChange& sharp) {
    if (r.send_whole || r.stale || r.exposed || new_surface || out->w != r.shown_w || out->h != r.shown_h ||
        now - r.shown_at >= kResendMs)
        return std::nullopt;
    const SDL_Rect changed =
        r.sharp_surface ? (sharp.changed ? sharp.part.value_or(SDL_Rect{0, 0, shown.w, shown.h}) : SDL_Rect{0, 0, 0, 0})
                        : r.changed;
    return SDL_Rect{shown.x + changed.x, shown.y + changed.y, changed.w, changed.h};
}

// The bars: only what the picture leaves.
void fill_bars(SDL_Surface* out, const Area& shown, Color color) {
    const Uint32 bar = SDL_MapRGB(out->format, static_cast<Uint8>(color[0]), static_cast<Uint8>(color[1]),
                                  static_cast<Uint8>(color[2]));
    const SDL_Rect bars[] = {{0, 0, out->w, shown.y},
                             {0, shown.y + shown.h, out->w, out->h - shown.y - shown.h},
                             {0, shown.y, shown.x, shown.h},
                             {shown.x + shown.w, shown.y, out->w - shown.x - shown.w, shown.h}};
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_FillRect(out, &b, bar);
}

// At 1x the frame itself is copied to the window, all of it or `part`.
void copy_frame(SDL_Surface* frame, SDL_Surface* out, const Area& shown, const std::optional<SDL_Rect>& part) {
    SDL_Rect from =
        part ? SDL_Rect{part->x - shown.x, part->y - shown.y, part->w, part->h} : SDL_Rect{0, 0, shown.w, shown.h};
    SDL_Rect at{shown.x + from.x, shown.y + from.y, from.w, from.h};
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    blit_pixels(frame, &from, out, &at);
}

// Larger rasters arrive while the game runs: the sharp versions are made
// again from them by the drawings after, and the frame drawn next after that
// is drawn again whole on its sharp picture (its drawings' keys are the same).
unsigned rasters_remade = 0;
void take_arrived_rasters(FrameRecord& r) {
    if (r.rasters_drawn != rasters_remade) {
        r.rasters_drawn = rasters_remade;
        r.last_known = false;
    }
    if (const unsigned arrived = raster_arrivals(); arrived != rasters_remade) {
        rasters_remade = arrived;
        remake_sharp_versions();
    }
}

}  // namespace

void present_frame(SDL_Window* window, SDL_Surface* frame) {
    RingOverShowing focus_ring(window, frame);
    FrameRecord* r = record_of(frame);
    if (!r) {
        send_window_pixels(window);
        return;
    }
    take_arrived_rasters(*r);
    const ShownDrawings drawings = take_drawings(*r);
    if (!window_shown(window)) {
        if (r->sharp_surface) r->stale = true;
        r->send_whole = true;
        return;
    }
    SDL_Surface* out = window_pixels(window);
    if (!out) return;
    const Uint64 now = SDL_GetTicks64();
    const Area shown = fit_frame(out->w, out->h, frame->w, frame->h);
    const bool new_surface = mark_surface(out, r->surface_mark);
    const SharpChange sharp = update_sharp(*r, out, shown, new_surface, drawings);
    if (!sharp.made) return;
    const std::optional<SDL_Rect> part = part_to_send(*r, out, shown, new_surface, now, sharp);
    r->changed = {0, 0, 0, 0};
    if (part && empty(*part)) return;
    r->stale = false;
    r->exposed = false;
    r->send_whole = false;
    if (!part) fill_bars(out, shown, r->bars);
    if (!r->sharp_surface) copy_frame(frame, out, shown, part);
    if (part) {
        send_window_rects(window, {&*part, 1});
        return;
    }
    send_window_pixels(window);
    r->shown_w = out->w;
    r->shown_h = out->h;
    r->shown_at = now;
}

void set_bar_color(SDL_Surface* frame, Color c) {
    FrameRecord* r = record_of(frame);
    if (!r || r->bars == c) return;
    r->bars = c;
    r->send_whole = true;  // sent again, with the new bars, even if the frame is the same
}

void show_frame_again(SDL_Window* window, SDL_Surface* frame) {
    // Sent whatever the window is thought to hold.
    if (FrameRecord* r = record_of(frame)) r->send_whole = true;
    present_frame(window, frame);
}

}  // namespace qc
