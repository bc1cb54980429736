#pragma once
// The game's pictures: PNG files checked from their header, decoded, scaled
// to the size their box shows them at, and shared between the widgets that
// show the same file at the same size. On a window shown at another scale a
// picture is drawn from its larger rasters.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/sdl_session.h"

namespace qc {

// The most pixels a picture may have for the game to decode it. Pictures may
// be of any size; what is bounded is the memory one takes while decoded (4
// bytes a pixel): 40 megapixels (an 8K picture of 7680 x 4320, any 40-MP
// camera's photo) take at most 160 MB, and only until the picture is scaled
// to the largest size it is shown at. A small file can claim 20000 x 20000
// (1.6 GB); that is refused from its header.
inline constexpr long long kPicturePixelLimit = 40'000'000;

// Checks, from its header alone, that the file is a PNG picture load_picture
// would decode: a regular file within kPictureFileLimit bytes and
// kPicturePixelLimit pixels. Throws load_picture's GameError naming the file.
void check_picture_file(const std::string& path);

// Decodes the PNG picture in a regular file of at most kPictureFileLimit bytes,
// as it is, after its header showed at most kPicturePixelLimit pixels. Throws
// GameError naming the file.
SurfacePtr load_picture(const std::string& path);

// Reads a PNG (any channels) and scales it to w x h without smoothing, in a
// format that draws fast on the window surface. Throws GameError naming the file.
SurfacePtr load_scaled_picture(const std::string& path, int w, int h, const SDL_PixelFormat* screen_format);

// Pictures are shared between widgets that show the same file at the same
// size: several screens use the same background. A shared picture is freed
// with its last widget; a file changed on disk is read again.
std::shared_ptr<SDL_Surface> shared_picture(const std::string& path, int w, int h,
                                            const SDL_PixelFormat* screen_format);
// The shared picture when one is held and its file unchanged; null otherwise (nothing is read).
std::shared_ptr<SDL_Surface> held_picture(const std::string& path, int w, int h);

}  // namespace qc
