#pragma once
// One line of text made into a picture, and its width: counters may set
// their digits in cells of one width. On a window shown at another scale, a
// text in a shared font (fonts.h) is made again in it at the scaled size, or
// the next size below that fits within its 1x picture scaled.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/sdl_session.h"

namespace qc {

// One line of text, anti-aliased, on `bg` or without a background. An empty
// text gives no picture; a text too wide for SDL_ttf is drawn as far as it fits.
// `tabular` sets every digit in a cell as wide as the widest digit, so a
// changing number does not move its neighbours.
SurfacePtr render_text(TTF_Font* font, std::string text, SDL_Color fg, const SDL_Color* bg = nullptr,
                       bool tabular = false);
// The width of render_text's picture of `text`, measured by the same layout.
int text_width(TTF_Font* font, const std::string& text, bool tabular = false);

}  // namespace qc
