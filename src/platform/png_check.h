#pragma once
// Whether bytes from outside the game (an imported game file) are a PNG
// picture the game can show, decoded as the game decodes its pictures.
#include <string>
#include <string_view>

namespace qc {

// Decodes `bytes` with SDL_image and checks its size, after its header
// showed that size (no decoding of a picture larger than asked). Returns ""
// when it is a `width` x `height` PNG, else the problem in a few words.
std::string png_problem(std::string_view bytes, int width, int height);

}  // namespace qc
