#pragma once
// The game's font: opened at a pixel size from its file's bytes, read once,
// and shared at each size by every widget that draws in it.
#include <SDL_ttf.h>

namespace qc {

// Opens the game's font at a pixel size; throws GameError naming the file.
TTF_Font* open_font(int size);

// The game's font at `size`, opened once and shared by every widget that
// draws in it until SDL ends (or close_shared_fonts).
TTF_Font* shared_font(int size);
// The size `font` was opened at by shared_font; 0 for a font opened otherwise.
int size_of_shared_font(TTF_Font* font);
void close_shared_fonts();  // before TTF_Quit

}  // namespace qc
