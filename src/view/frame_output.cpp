#include "view/frame_output.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "view/focus_ring.h"

namespace qc {

namespace {

// One drawing on the sharp picture, kept until the frame is shown: a frame
// whose drawings are those of the frame before is not drawn at output size
// again, and one that differs in a few is drawn again only where they lie.
struct SharpOp {
    // What the drawing is: two drawings with the same key leave the same
    // pixels (a picture is known by its serial, a colour by its value).
    struct Key {
        int kind = 0;  // 0 a fill, 1 a picture with a serial, 2 one without (never the same)
        std::uintptr_t what = 0;
        int v[14] = {};
        SDL_Rect bounds{};  // the output pixels it may change
        bool operator==(const Key& o) const {
            return kind == o.kind && kind != 2 && what == o.what && std::memcmp(v, o.v, sizeof v) == 0;
        }
    } key;
    // Draws it, its clip narrowed to `limit` (null: the whole picture).
    std::function<void(SDL_Surface* sharp, const SDL_Rect* limit)> draw;
};

// One drawing on the frame itself, kept while a FrameDrawing lives.
struct FrameOp {
    SharpOp::Key key;     // its bounds: the frame pixels it may change
    SDL_Rect sets{};      // the pixels it sets whatever lay below (empty: it blends)
    enum class Kind { Fill, Blit, Scaled } kind = Kind::Fill;
    Uint32 pixel = 0;     // a fill's colour
    SurfacePtr picture;   // held until drawn: its owner may free or replace it first
    SDL_Rect part{}, to{}, clip{};
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255;
};

struct FrameRecord {
    SDL_Window* window = nullptr;
    SurfacePtr frame;
    // The sharp picture is drawn straight into the window's own surface,
    // between the bars: nothing is copied to show it.
    SurfacePtr sharp_surface;
    // The mark of the window surface it lies in (see mark_surface).
    std::uintptr_t surface_mark = 0;
    SharpPicture sharp;
    bool stale = false;  // the sharp picture missed frames while the window was hidden
    std::vector<SharpOp> pending;         // this frame's drawings, not yet done
    std::vector<SharpOp::Key> last_keys;  // the drawings of the sharp picture as it is
    bool last_known = false;              // last_keys tell all that is on it
    bool direct = false;                  // this frame was drawn on the sharp picture directly too
    // The frame's own drawings while a FrameDrawing lives (see do_kept).
    int drawing_depth = 0;
    std::vector<FrameOp> kept;                 // not yet done
    std::vector<SharpOp::Key> drawing_keys;    // all of the frame being drawn, done or kept
    std::vector<SDL_Rect> drawing_sets;
    bool done_early = false;                   // some were done before its end (the frame was read)
    bool written_meanwhile = false;            // its pixels were written directly meanwhile
    std::vector<SharpOp::Key> held_keys;       // the drawings whose result the frame holds
    bool held_known = false;                   // it holds exactly their result, nothing else since
    bool held_contained = false;               // that result does not depend on what lay below
    // What the window lacks: the frame pixels changed since it was last
    // sent, or all of it. A frame the same as the one sent is not sent
    // again (on a large window that send is most of an idle game's work).
    SDL_Rect changed{0, 0, 0, 0};
    bool send_whole = true;
    int shown_w = 0, shown_h = 0;
    Color bars = kBarColor;
    Uint64 shown_at = 0;  // when it was last sent whole
    bool exposed = false;  // the window system asked for the picture again
    bool drawn_by_drawing = false;  // a FrameDrawing drew the frame since its last showing
    bool uses_drawing = false;      // its screens draw through FrameDrawing
};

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

std::vector<std::unique_ptr<FrameRecord>>& frames() {
    static std::vector<std::unique_ptr<FrameRecord>> all;
    return all;
}

// Marks a frame's window exposed: its picture is sent at the next frame even
// if unchanged. Runs as SDL queues the event, before the game reads it.
int watch_exposes(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_EXPOSED)
        for (auto& r : frames())
            if (r->window && SDL_GetWindowID(r->window) == e->window.windowID) r->exposed = true;
    return 1;
}

FrameRecord* record_of(SDL_Surface* frame) {
    if (!frame) return nullptr;
    for (auto& r : frames())
        if (r->frame.get() == frame) return r.get();
    return nullptr;
}

// ---- the makers of sharp pictures, found through the picture's userdata

struct SharpEntry {
    SharpMaker make;
    SurfacePtr made;
    double scale = 0;
    int w = 0, h = 0;
    std::uint64_t used = 0;
    std::uint64_t shown_in = 0;  // the last present whose frame drew it
};
// Pictures are freed by their owners without telling us: an entry lives
// until it is the least used of too many.
constexpr size_t kMostEntries = 1024;
std::unordered_map<std::uintptr_t, SharpEntry>& entries() {
    static std::unordered_map<std::uintptr_t, SharpEntry> all;
    return all;
}
std::uintptr_t next_serial = 1;
std::uint64_t use_count = 0;
std::uint64_t present_count = 0;

// Sharp versions not drawn in the last frames are kept up to this many bytes
// (the least used go first): enough for a screen's texts and icons to come
// back without being made again, while the versions of pictures long freed
// (each counter value once drawn is one) cannot pile up. What is on screen is
// always kept: at 3.2x the paper alone is 20 MB; what is not comes back in a
// frame's time (a 2x raster decoded and scaled).
constexpr size_t kIdleSharpBytes = 8u << 20;
size_t made_bytes = 0;  // of every entry's `made`

size_t bytes_of(const SDL_Surface* s) { return s ? static_cast<size_t>(s->pitch) * s->h : 0; }

void set_made(SharpEntry& e, SurfacePtr made) {
    made_bytes -= bytes_of(e.made.get());
    e.made = std::move(made);
    made_bytes += bytes_of(e.made.get());
}

// Frees the least used sharp versions not drawn in the last two presents
// (a second window's present comes between) until those left fit the budget.
void trim_idle_versions() {
    std::vector<std::pair<std::uint64_t, SharpEntry*>> idle;
    size_t idle_bytes = 0;
    for (auto& [k, e] : entries())
        if (e.made && e.shown_in + 3 <= present_count) {
            idle.emplace_back(e.used, &e);
            idle_bytes += bytes_of(e.made.get());
        }
    if (idle_bytes <= kIdleSharpBytes) return;
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [used, e] : idle) {
        if (idle_bytes <= kIdleSharpBytes) break;
        idle_bytes -= bytes_of(e->made.get());
        set_made(*e, nullptr);
    }
#ifdef __GLIBC__
    // The texts' versions are small heap blocks: freed, they leave holes
    // that stay resident, and the heap grew by 5 MB over the first rounds of
    // play in fullscreen at 4K. Given back here, when a screen's versions go.
    malloc_trim(0);
#endif
}

void drop_least_used() {
    auto& all = entries();
    std::vector<std::uint64_t> uses;
    uses.reserve(all.size());
    for (auto& [k, e] : all) uses.push_back(e.used);
    // A quarter at once, so that the scan is rare.
    std::nth_element(uses.begin(), uses.begin() + static_cast<long>(uses.size() / 4), uses.end());
    const std::uint64_t below = uses[uses.size() / 4];
    std::erase_if(all, [&](const auto& kv) {
        if (kv.second.used >= below) return false;
        made_bytes -= bytes_of(kv.second.made.get());
        return true;
    });
}

// The frame's record while its sharp picture is drawn (shown, not at 1x).
FrameRecord* sharp_record(SDL_Surface* frame) {
    FrameRecord* r = record_of(frame);
    if (!r || !r->sharp_surface) return nullptr;
    if (!window_shown(r->window)) {
        r->stale = true;
        return nullptr;
    }
    return r;
}

void run_pending(FrameRecord& r, const SDL_Rect* limit) {
    for (const SharpOp& op : r.pending) op.draw(r.sharp_surface.get(), limit);
    r.pending.clear();
}

SDL_Rect clip_within(const SDL_Rect& clip, const SDL_Rect* limit) {
    if (!limit) return clip;
    SDL_Rect both{0, 0, 0, 0};
    SDL_IntersectRect(&clip, limit, &both);
    return both;
}

bool same_scale(double a, double b) { return std::abs(a - b) < 1e-9; }

// The sharp version of `src` at `scale` for an output rectangle of w x h.
SDL_Surface* sharp_version(SDL_Surface* src, double scale, int w, int h, SurfacePtr& fallback) {
    const auto key = reinterpret_cast<std::uintptr_t>(src->userdata);
    auto& all = entries();
    auto it = key ? all.find(key) : all.end();
    if (it != all.end()) {
        SharpEntry& e = it->second;
        e.used = ++use_count;
        e.shown_in = present_count;
        if (!e.made || !same_scale(e.scale, scale) || e.w != w || e.h != h) {
            set_made(e, nullptr);  // the old size goes before the new is made
            set_made(e, e.make(scale, w, h));
            e.scale = scale;
            e.w = w;
            e.h = h;
        }
        if (e.made) return e.made.get();
    }
    fallback = smooth_scaled(src, w, h);
    return fallback.get();
}

SDL_Rect sdl(const Area& a) { return {a.x, a.y, a.w, a.h}; }
Area area(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

// The frame's clip rectangle, on the sharp picture.
SDL_Rect sharp_clip(SDL_Surface* frame, const SharpPicture& sharp) {
    SDL_Rect clip;
    SDL_GetClipRect(frame, &clip);
    SDL_Rect mapped = sdl(sharp.map(area(clip)));
    const SDL_Rect whole{0, 0, sharp.surface->w, sharp.surface->h};
    SDL_IntersectRect(&mapped, &whole, &mapped);
    return mapped;
}

void fill_from_frame(FrameRecord& r) {
    // Until the next frame is drawn: the frame scaled, which is right if not yet sharp.
    SDL_Surface* sharp = r.sharp_surface.get();
    SDL_Rect clip;
    SDL_GetClipRect(sharp, &clip);
    // Stretched straight into the window's surface when nothing limits it:
    // the frame is in its format, opaque, and the filter treats each channel
    // alike, so the pixels are those of a scaled copy blitted there, without
    // the copies (at the start, the 2x window's first frame made 14 MB of them).
    if (r.frame->format->format == sharp->format->format && clip.x == 0 && clip.y == 0 && clip.w == sharp->w &&
        clip.h == sharp->h && SDL_SoftStretchLinear(r.frame.get(), nullptr, sharp, nullptr) == 0)
        return;
    SurfacePtr scaled = smooth_scaled(r.frame.get(), r.sharp_surface->w, r.sharp_surface->h);
    if (!scaled) return;
    SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(scaled.get(), nullptr, r.sharp_surface.get(), nullptr);
}

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

void add_rect(SDL_Rect& to, const SDL_Rect& r) {
    if (empty(r)) return;
    if (empty(to)) to = r;
    else SDL_UnionRect(&to, &r, &to);
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &both)) return {0, 0, 0, 0};
    return both;
}

// Whether every pixel a drawing of the list may blend on is set by one of
// them: then what they leave does not depend on what lay below.
bool self_contained(const std::vector<SharpOp::Key>& keys, const std::vector<SDL_Rect>& sets) {
    for (size_t k = 0; k < keys.size(); ++k) {
        const SDL_Rect& b = keys[k].bounds;
        if (empty(b) || contains(sets[k], b)) continue;
        if (std::none_of(sets.begin(), sets.end(), [&](const SDL_Rect& s) { return contains(s, b); })) return false;
    }
    return true;
}

void draw_op(const FrameOp& op, SDL_Surface* frame, const SDL_Rect* limit) {
    const SDL_Rect within = clip_within(op.clip, limit);
    SDL_SetClipRect(frame, &within);
    if (op.kind == FrameOp::Kind::Fill) {
        SDL_Rect at = op.to;
        SDL_FillRect(frame, &at, op.pixel);
        return;
    }
    // Drawn the picture's way when it was drawn, then left as its owner has it now.
    SDL_Surface* picture = op.picture.get();
    SDL_BlendMode mode;
    Uint8 alpha = 255;
    SDL_GetSurfaceBlendMode(picture, &mode);
    SDL_GetSurfaceAlphaMod(picture, &alpha);
    SDL_SetSurfaceBlendMode(picture, op.mode);
    SDL_SetSurfaceAlphaMod(picture, op.alpha);
    SDL_Rect from = op.part, at = op.to;
    if (op.kind == FrameOp::Kind::Scaled) blit_nearest(picture, &from, frame, &at);
    else SDL_BlitSurface(picture, &from, frame, &at);
    SDL_SetSurfaceBlendMode(picture, mode);
    SDL_SetSurfaceAlphaMod(picture, alpha);
}

// Does the kept drawings. At the end of the frame's drawing, when the frame
// holds the result of drawings like these (as many, and each alike but for
// a few), and neither result depends on what lay below, they are drawn only
// where those that differ lie: elsewhere each pixel is already what they
// would leave, since the same drawings set it last time. Not at all when
// none differs.
void do_kept(FrameRecord& r, bool at_end) {
    SDL_Surface* frame = r.frame.get();
    std::optional<SDL_Rect> limit;
    if (at_end && !r.done_early && r.held_known && r.held_contained && r.held_keys.size() == r.drawing_keys.size() &&
        self_contained(r.drawing_keys, r.drawing_sets)) {
        SDL_Rect dirty{0, 0, 0, 0};
        for (size_t k = 0; k < r.drawing_keys.size(); ++k)
            if (!(r.drawing_keys[k] == r.held_keys[k])) {
                add_rect(dirty, r.drawing_keys[k].bounds);
                add_rect(dirty, r.held_keys[k].bounds);
            }
        limit = dirty;
    }
    if (!r.kept.empty() && (!limit || !empty(*limit))) {
        SDL_Rect clip;
        SDL_GetClipRect(frame, &clip);
        for (const FrameOp& op : r.kept) {
            draw_op(op, frame, limit ? &*limit : nullptr);
            if (!limit) add_rect(r.changed, op.key.bounds);
        }
        SDL_SetClipRect(frame, &clip);
    }
    if (limit) add_rect(r.changed, *limit);
    r.kept.clear();
    if (!at_end) r.done_early = true;
}

void end_drawing(FrameRecord& r) {
    do_kept(r, true);
    r.held_contained = self_contained(r.drawing_keys, r.drawing_sets);
    r.held_keys = std::move(r.drawing_keys);
    r.held_known = !r.written_meanwhile;
    r.drawing_keys.clear();
    r.drawing_sets.clear();
    r.done_early = false;
    r.written_meanwhile = false;
}

// A drawing on the frame: kept while the frame is drawn, else done at once.
void add_frame_op(FrameRecord& r, FrameOp&& op) {
    if (r.drawing_depth > 0) {
        r.drawing_keys.push_back(op.key);
        r.drawing_sets.push_back(op.sets);
        r.kept.push_back(std::move(op));
        return;
    }
    SDL_Rect clip;
    SDL_GetClipRect(r.frame.get(), &clip);
    draw_op(op, r.frame.get(), nullptr);
    SDL_SetClipRect(r.frame.get(), &clip);
    add_rect(r.changed, op.key.bounds);
    // Drawn over whatever the frame held: its next frame is drawn whole.
    r.held_known = false;
}

// The pixels a blit of `part` of `src` to `at` writes within `clip`, as SDL clips it.
SDL_Rect blit_area(const SDL_Surface* src, SDL_Rect part, SDL_Point at, const SDL_Rect& clip) {
    int w = part.w, h = part.h;
    if (part.x < 0) {
        w += part.x;
        at.x -= part.x;
        part.x = 0;
    }
    if (part.y < 0) {
        h += part.y;
        at.y -= part.y;
        part.y = 0;
    }
    w = std::min(w, src->w - part.x);
    h = std::min(h, src->h - part.y);
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    return intersection({at.x, at.y, w, h}, clip);
}

// A picture drawn on the frame, `part` of it over `to` (stretched when the sizes differ).
FrameOp picture_op(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to) {
    FrameOp op;
    SDL_GetClipRect(frame, &op.clip);
    SDL_GetSurfaceBlendMode(src, &op.mode);
    SDL_GetSurfaceAlphaMod(src, &op.alpha);
    op.part = part;
    op.to = to;
    const auto serial = reinterpret_cast<std::uintptr_t>(src->userdata);
    const bool stretched = to.w != part.w || to.h != part.h;
    op.kind = stretched ? FrameOp::Kind::Scaled : FrameOp::Kind::Blit;
    // A stretched one is never taken for the same: clipped to a part, SDL
    // may pick its source pixels a step apart.
    op.key = {serial && !stretched ? 1 : 2,
              serial,
              {to.x, to.y, to.w, to.h, part.x, part.y, part.w, part.h, op.clip.x, op.clip.y, op.clip.w, op.clip.h,
               static_cast<int>(op.mode), op.alpha},
              {}};
    op.key.bounds = stretched ? intersection(to, op.clip) : blit_area(src, part, {to.x, to.y}, op.clip);
    if (!stretched && op.mode == SDL_BLENDMODE_NONE && !SDL_HasColorKey(src)) op.sets = op.key.bounds;
    ++src->refcount;
    op.picture.reset(src);
    return op;
}

}  // namespace

SDL_Surface* open_frame(SDL_Window* window, int w, int h) {
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    if (SDL_Surface* ws = SDL_GetWindowSurface(window)) format = ws->format->format;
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
            entries().clear();
            made_bytes = 0;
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

bool frame_hidden(SDL_Surface* surface) {
    const FrameRecord* r = record_of(surface);
    return r && !window_shown(r->window);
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
    if (std::exchange(r.drawn_by_drawing, false) || !r.uses_drawing) ++present_count;
    if (made_bytes > kIdleSharpBytes) trim_idle_versions();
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
        for (const SharpOp& op : t.drawn) op.draw(r.sharp_surface.get(), limit ? &*limit : nullptr);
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
    SDL_BlitSurface(frame, &from, out, &at);
}

}  // namespace

void present_frame(SDL_Window* window, SDL_Surface* frame) {
    RingOverShowing focus_ring(window, frame);
    FrameRecord* r = record_of(frame);
    if (!r) {
        SDL_UpdateWindowSurface(window);
        return;
    }
    const ShownDrawings drawings = take_drawings(*r);
    if (!window_shown(window)) {
        if (r->sharp_surface) r->stale = true;
        r->send_whole = true;
        return;
    }
    SDL_Surface* out = SDL_GetWindowSurface(window);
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
        SDL_UpdateWindowSurfaceRects(window, &*part, 1);
        return;
    }
    SDL_UpdateWindowSurface(window);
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

FrameDrawing::FrameDrawing(SDL_Surface* frame) : frame_(frame) {
    if (FrameRecord* r = record_of(frame)) {
        ++r->drawing_depth;
        r->uses_drawing = true;
    }
}

FrameDrawing::~FrameDrawing() {
    FrameRecord* r = record_of(frame_);
    if (!r || r->drawing_depth == 0) return;
    if (--r->drawing_depth == 0) {
        end_drawing(*r);
        r->drawn_by_drawing = true;
    }
}

void settle_frame(SDL_Surface* frame) {
    FrameRecord* r = record_of(frame);
    if (r && r->drawing_depth > 0 && !r->kept.empty()) do_kept(*r, false);
}

void frame_written(SDL_Surface* frame, const SDL_Rect* area) {
    FrameRecord* r = record_of(frame);
    if (!r) return;
    settle_frame(frame);
    r->held_known = false;
    if (r->drawing_depth > 0) r->written_meanwhile = true;
    add_rect(r->changed, area ? intersection(*area, {0, 0, frame->w, frame->h}) : SDL_Rect{0, 0, frame->w, frame->h});
}

void note_sharp_maker(SDL_Surface* picture, SharpMaker make) {
    if (!picture || !make) return;
    auto& all = entries();
    if (all.size() >= kMostEntries) drop_least_used();
    const std::uintptr_t serial = next_serial++;
    picture->userdata = reinterpret_cast<void*>(serial);
    SharpEntry& e = all[serial];
    e.make = std::move(make);
    e.used = ++use_count;
}

void fill_rect(SDL_Surface* dst, const SDL_Rect* r, Color c) {
    // A hidden window's frame is not drawn: nobody sees it, and its next shown frame draws it whole.
    if (frame_hidden(dst)) return;
    const Uint8 cr = static_cast<Uint8>(c[0]), cg = static_cast<Uint8>(c[1]), cb = static_cast<Uint8>(c[2]);
    const Uint32 pixel = SDL_MapRGB(dst->format, cr, cg, cb);
    if (FrameRecord* frame = record_of(dst)) {
        FrameOp op;
        op.pixel = pixel;
        op.to = r ? *r : SDL_Rect{0, 0, dst->w, dst->h};
        SDL_GetClipRect(dst, &op.clip);
        op.key = {0, pixel, {op.to.x, op.to.y, op.to.w, op.to.h, op.clip.x, op.clip.y, op.clip.w, op.clip.h}, {}};
        op.key.bounds = op.sets = intersection(op.to, op.clip);
        add_frame_op(*frame, std::move(op));
    } else {
        SDL_FillRect(dst, r, pixel);
    }
    FrameRecord* record = sharp_record(dst);
    if (!record) return;
    const SharpPicture& sharp = record->sharp;
    const SDL_Rect clip = sharp_clip(dst, sharp);
    const SDL_Rect to = sdl(sharp.map(r ? area(*r) : Area{0, 0, dst->w, dst->h}));
    const Uint32 color = SDL_MapRGB(sharp.surface->format, cr, cg, cb);
    SharpOp op;
    op.key = {0, color, {to.x, to.y, to.w, to.h, clip.x, clip.y, clip.w, clip.h}, {}};
    SDL_IntersectRect(&to, &clip, &op.key.bounds);
    op.draw = [to, clip, color](SDL_Surface* out, const SDL_Rect* limit) {
        const SDL_Rect within = clip_within(clip, limit);
        SDL_SetClipRect(out, &within);
        SDL_Rect at = to;
        SDL_FillRect(out, &at, color);
    };
    record->pending.push_back(std::move(op));
}

namespace {

// `src` (its part `part`) drawn over the frame rectangle `to` of the sharp picture.
void mirror(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to,
            FrameRecord& record) {
    const SharpPicture& sharp = record.sharp;
    if (part.w <= 0 || part.h <= 0 || to.w <= 0 || to.h <= 0) return;
    const bool stretched = to.w != part.w || to.h != part.h;
    // The whole picture at the output's scale (one size per picture, so it is
    // made once), and where it lies when drawn unstretched.
    const Area whole = sharp.map({to.x - part.x, to.y - part.y, src->w, src->h});
    const int hw = std::max(1, static_cast<int>(std::lround(src->w * sharp.scale)));
    const int hh = std::max(1, static_cast<int>(std::lround(src->h * sharp.scale)));
    SurfacePtr fallback;
    const auto serial = reinterpret_cast<std::uintptr_t>(src->userdata);
    const bool known = serial && entries().count(serial);
    SDL_Surface* hi = sharp_version(src, sharp.scale, hw, hh, fallback);
    if (!hi) return;
    const double kx = double(hi->w) / src->w, ky = double(hi->h) / src->h;
    SDL_Rect hi_part{static_cast<int>(std::lround(part.x * kx)), static_cast<int>(std::lround(part.y * ky)),
                     static_cast<int>(std::lround(part.w * kx)), static_cast<int>(std::lround(part.h * ky))};
    // A text made at the scaled size is within a pixel or two of its box: centred on it.
    const int ox = whole.x + (whole.w - hi->w) / 2, oy = whole.y + (whole.h - hi->h) / 2;
    SDL_Rect at{ox + hi_part.x, oy + hi_part.y, hi_part.w, hi_part.h};
    // A picture made at the size asked covers its rectangle edge to edge: it
    // goes exactly where the frame rectangle maps, whose edges are rounded
    // the same for every drawing (its rounded size may be a pixel short of
    // that, which left a seam of what lay below beside the next drawing).
    if (stretched || (hi->w == hw && hi->h == hh)) at = sdl(sharp.map(area(to)));
    const bool scaled = at.w != hi_part.w || at.h != hi_part.h;
    // The picture's own way of drawing: blended or copied, with its fade.
    SDL_BlendMode mode;
    Uint8 alpha = 255;
    SDL_GetSurfaceBlendMode(src, &mode);
    SDL_GetSurfaceAlphaMod(src, &alpha);
    const SDL_Rect clip = sharp_clip(frame, sharp);
    SharpOp op;
    op.key = {known ? 1 : 2,
              serial,
              {at.x, at.y, at.w, at.h, hi_part.x, hi_part.y, hi_part.w, hi_part.h, clip.x, clip.y, clip.w, clip.h,
               static_cast<int>(mode), alpha},
              {}};
    SDL_IntersectRect(&at, &clip, &op.key.bounds);
    // Held until drawn: the picture's owner may free or replace it before the frame is shown.
    std::shared_ptr<SDL_Surface> held;
    if (fallback) {
        held.reset(fallback.release(), SDL_FreeSurface);
    } else {
        ++hi->refcount;
        held.reset(hi, SDL_FreeSurface);
    }
    op.draw = [held, hi_part, at, clip, mode, alpha, scaled](SDL_Surface* out, const SDL_Rect* limit) {
        const SDL_Rect within = clip_within(clip, limit);
        SDL_SetClipRect(out, &within);
        SDL_SetSurfaceBlendMode(held.get(), mode);
        SDL_SetSurfaceAlphaMod(held.get(), alpha);
        SDL_Rect from = hi_part, to_at = at;
        if (scaled) blit_nearest(held.get(), &from, out, &to_at);
        else SDL_BlitSurface(held.get(), &from, out, &to_at);
    };
    record.pending.push_back(std::move(op));
}

}  // namespace

void blit(SDL_Surface* src, const SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect dst_at) {
    if (!src || frame_hidden(dst)) return;
    const SDL_Rect part = src_rect ? *src_rect : SDL_Rect{0, 0, src->w, src->h};
    if (FrameRecord* frame = record_of(dst)) {
        add_frame_op(*frame, picture_op(src, part, dst, {dst_at.x, dst_at.y, part.w, part.h}));
    } else {
        SDL_Rect at = dst_at;
        SDL_BlitSurface(src, src_rect, dst, &at);
    }
    if (FrameRecord* record = sharp_record(dst)) mirror(src, part, dst, {dst_at.x, dst_at.y, part.w, part.h}, *record);
}

void blit_scaled(SDL_Surface* src, SDL_Surface* dst, SDL_Rect to) {
    if (!src || frame_hidden(dst)) return;
    if (FrameRecord* frame = record_of(dst)) {
        add_frame_op(*frame, picture_op(src, {0, 0, src->w, src->h}, dst, to));
    } else {
        SDL_Rect at = to;
        if (to.w == src->w && to.h == src->h) SDL_BlitSurface(src, nullptr, dst, &at);
        else blit_nearest(src, nullptr, dst, &at);
    }
    if (FrameRecord* record = sharp_record(dst)) mirror(src, {0, 0, src->w, src->h}, dst, to, *record);
}

namespace {

// Where SDL_BlitScaled reads and writes: its clipping, step by step in
// doubles as SDL 2 does it, so that the rounding is the same. False when
// nothing is drawn.
bool nearest_rects(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, const SDL_Rect* at, SDL_Rect& from,
                   SDL_Rect& to) {
    const int src_w = part ? part->w : src->w, src_h = part ? part->h : src->h;
    const int dst_w = at ? at->w : dst->w, dst_h = at ? at->h : dst->h;
    const double kw = double(dst_w) / src_w, kh = double(dst_h) / src_h;
    double dx0 = at ? at->x : 0, dy0 = at ? at->y : 0;
    double dx1 = dx0 + dst_w, dy1 = dy0 + dst_h;
    double sx0 = part ? part->x : 0, sy0 = part ? part->y : 0;
    double sx1 = sx0 + src_w, sy1 = sy0 + src_h;
    if (part) {
        if (sx0 < 0) dx0 -= sx0 * kw, sx0 = 0;
        if (sx1 > src->w) dx1 -= (sx1 - src->w) * kw, sx1 = src->w;
        if (sy0 < 0) dy0 -= sy0 * kh, sy0 = 0;
        if (sy1 > src->h) dy1 -= (sy1 - src->h) * kh, sy1 = src->h;
    }
    const SDL_Rect& clip = dst->clip_rect;
    dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
    if (dx0 < 0) sx0 -= dx0 / kw, dx0 = 0;
    if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / kw, dx1 = clip.w;
    if (dy0 < 0) sy0 -= dy0 / kh, dy0 = 0;
    if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / kh, dy1 = clip.h;
    dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
    const auto round = [](double v) { return static_cast<int>(SDL_round(v)); };
    from = {round(sx0), round(sy0), round(sx1 - sx0), round(sy1 - sy0)};
    to = {round(dx0), round(dy0), round(dx1 - dx0), round(dy1 - dy0)};
    const SDL_Rect whole{0, 0, src->w, src->h};
    SDL_IntersectRect(&whole, &from, &from);
    SDL_IntersectRect(&clip, &to, &to);
    return to.w > 0 && to.h > 0 && from.w > 0 && from.h > 0;
}

}  // namespace

namespace {

// Whether the blit below does what SDL_BlitScaled would: a plain blend of an
// ARGB picture, unmodulated and unlocked, onto the window's RGB format, at
// another size.
bool nearest_blit_applies(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, const SDL_Rect* at) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255, r = 255, g = 255, b = 255;
    if (SDL_GetSurfaceBlendMode(src, &mode) != 0) return false;
    SDL_GetSurfaceAlphaMod(src, &alpha);
    SDL_GetSurfaceColorMod(src, &r, &g, &b);
    const int src_w = part ? part->w : src->w, src_h = part ? part->h : src->h;
    const int dst_w = at ? at->w : dst->w, dst_h = at ? at->h : dst->h;
    return !(mode != SDL_BLENDMODE_BLEND || alpha != 255 || r != 255 || g != 255 || b != 255 || SDL_HasColorKey(src) ||
             src->format->format != SDL_PIXELFORMAT_ARGB8888 || dst->format->format != SDL_PIXELFORMAT_RGB888 ||
             (src->flags & SDL_RLEACCEL) || SDL_MUSTLOCK(dst) || src->locked || dst->locked ||
             (dst_w == src_w && dst_h == src_h) || src_w <= 0 || src_h <= 0);
}

// One source pixel blended over one destination pixel, as SDL does it.
Uint32 blend_over(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    // SDL writes every pixel back without its unused top byte.
    if (a == 255) return s & 0xFFFFFFu;
    if (a == 0) return d & 0xFFFFFFu;
    const auto mix = [&](int shift) {
        const Uint32 sc = (((s >> shift) & 0xFFu) * a) / 255, dc = (d >> shift) & 0xFFu;
        return (sc + ((255 - a) * dc) / 255) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

// Scales `from` of `src` onto `to` of `dst`, nearest neighbour, with SDL's
// stepping: 16.16 fixed point, starting half a step in.
void scale_nearest(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to) {
    const Uint32 incy = (static_cast<Uint32>(from.h) << 16) / static_cast<Uint32>(to.h);
    const Uint32 incx = (static_cast<Uint32>(from.w) << 16) / static_cast<Uint32>(to.w);
    std::vector<int> columns(static_cast<size_t>(to.w));
    for (Uint32 k = 0, pos = incx / 2; k < columns.size(); ++k, pos += incx) columns[k] = static_cast<int>(pos >> 16);
    const auto* src_base = static_cast<const Uint8*>(src->pixels) + from.y * src->pitch + from.x * 4;
    auto* dst_base = static_cast<Uint8*>(dst->pixels) + to.y * dst->pitch + to.x * 4;
    Uint32 posy = incy / 2;
    for (int y = 0; y < to.h; ++y, posy += incy) {
        const auto* in = reinterpret_cast<const Uint32*>(src_base + static_cast<int>(posy >> 16) * src->pitch);
        auto* out = reinterpret_cast<Uint32*>(dst_base + y * dst->pitch);
        for (int x = 0; x < to.w; ++x) out[x] = blend_over(in[columns[static_cast<size_t>(x)]], out[x]);
    }
}

}  // namespace

int blit_nearest(SDL_Surface* src, const SDL_Rect* part, SDL_Surface* dst, SDL_Rect* at) {
    if (!src || !dst || !nearest_blit_applies(src, part, dst, at)) return SDL_BlitScaled(src, part, dst, at);
    SDL_Rect from, to;
    if (!nearest_rects(src, part, dst, at, from, to)) {
        if (at) *at = to;
        return 0;
    }
    if (from.w > SDL_MAX_SINT16 || from.h > SDL_MAX_SINT16 || to.w > SDL_MAX_UINT16 || to.h > SDL_MAX_UINT16)
        return SDL_BlitScaled(src, part, dst, at);
    if (at) *at = to;
    scale_nearest(src, from, dst, to);
    return 0;
}

SurfacePtr smooth_scaled(SDL_Surface* src, int w, int h) {
    if (!src || w <= 0 || h <= 0) return nullptr;
    SurfacePtr argb(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!argb || !out) return nullptr;
    const bool alpha = src->format->Amask != 0;
    // Filtered with premultiplied colours, so the colour of transparent
    // pixels does not bleed into the edges.
    if (alpha)
        SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                             SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch);
    SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_NONE);
    if (argb->w == w && argb->h == h) SDL_BlitSurface(argb.get(), nullptr, out.get(), nullptr);
    else if (SDL_SoftStretchLinear(argb.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
    if (alpha) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < w; ++x) {
                const Uint32 p = row[x], a = p >> 24;
                if (a == 0 || a == 255) continue;
                const auto un = [&](int shift) { return std::min<Uint32>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
                row[x] = (a << 24) | un(16) | un(8) | un(0);
            }
        }
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_NONE);
    }
    return out;
}

}  // namespace qc
