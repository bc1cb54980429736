#pragma once
// What the view keeps of each frame it opened: its window, the drawings made
// on the frame (kept while a FrameDrawing lives, and done where they differ
// from the last frame's) and on its sharp picture, and what its window was
// last sent. For the view's own frame units; screens use frame_output.h.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_session.h"
#include "view/colors.h"
#include "view/sharp_picture.h"

namespace qc {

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
    // The output pixels it sets whatever lay below (empty: it blends, or may
    // leave some as they were): what is drawn before it there is not drawn.
    SDL_Rect sets{};
    // Drawn in parts, it leaves the pixels it leaves drawn whole (a stretched
    // picture may not: SDL picks its source pixels from the part).
    bool cuts_cleanly = true;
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

// An open frame, from open_frame to close_frame (or SDL's end).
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
    unsigned rasters_drawn = 0;     // the raster arrivals its last drawings' versions were made after
};

// Every open frame's record.
std::vector<std::unique_ptr<FrameRecord>>& frames();
// The record of `frame`; null for a surface that is no open frame.
FrameRecord* record_of(SDL_Surface* frame);

// A fill of `r` (null: all) on the frame in `pixel`, the frame's format.
FrameOp fill_op(SDL_Surface* frame, const SDL_Rect* r, Uint32 pixel);
// A picture drawn on the frame, `part` of it over `to` (stretched when the sizes differ).
FrameOp picture_op(SDL_Surface* src, const SDL_Rect& part, SDL_Surface* frame, const SDL_Rect& to);
// A drawing on the frame: kept while the frame is drawn, else done at once.
void add_frame_op(FrameRecord& r, FrameOp&& op);
// Does the kept drawings: at the end of the frame's drawing only where they
// differ from those whose result the frame holds; before it (the frame is
// read or shown meanwhile), all of those kept so far.
void do_kept(FrameRecord& r, bool at_end);
// The frame's drawing is over: what is kept is done, and the frame holds its result.
void end_drawing(FrameRecord& r);
// The pixels a blit of `part` of `src` to `at` writes within `clip`, as SDL clips it.
SDL_Rect blit_area(const SDL_Surface* src, SDL_Rect part, SDL_Point at, const SDL_Rect& clip);
// A picture left out of a frame or its sharp picture, and why: said on stderr
// (each size and format of picture, and reason, once), never passed over in silence.
void drawing_failed(const SDL_Surface* picture, const std::string& why);

}  // namespace qc
