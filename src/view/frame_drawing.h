#pragma once
// A frame's drawing as a whole: the drawings of one frame kept and done
// together, only where they differ from the last frame's; what must come
// first when the frame's pixels are read or written other than by the
// drawings; and whether a frame is drawn at all.
#include <SDL.h>

namespace qc {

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
// Before they are written other than through the drawings (blits.h: an
// effect's pixels, a kept copy put back): `area` of the frame, or all of it
// (null).
void frame_written(SDL_Surface* frame, const SDL_Rect* area = nullptr);
// Whether `surface` is the frame of a hidden or minimised window: nothing is drawn on it then.
bool frame_hidden(SDL_Surface* surface);

}  // namespace qc
