#pragma once
// The video picture maker: a brand picture, the overlay band and the typed
// text in an outlined caption, saved as images/posts/{post id}.png.
#include <SDL_ttf.h>

#include <string>

#include "model/algorithm.h"
#include "model/video_record.h"

namespace qc {

inline constexpr int kVideoPictureSize = 500;
inline constexpr int kCaptionFontPx = 30;
inline constexpr int kCaptionOutline = 2;
inline constexpr int kCaptionY = 260;

// How far below the line's top the caption's lowest ink reaches, outline included.
int caption_ink_bottom(TTF_Font* fill_font, const std::string& text, int outline);
// Where the caption starts: (250 - ink bottom) // 2, rounding down.
int caption_x(int ink_bottom);

// Composes the picture of `video`, draws its post id and saves the picture
// under it. An id that a living video in `living` already holds is drawn
// again, so a post never takes over another video's record and picture.
// Throws GameError naming the file when a picture or the font cannot be
// read, or the picture cannot be saved.
void make_img(Video& video, const VideoMap* living = nullptr);

}  // namespace qc
