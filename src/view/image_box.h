#pragma once
// A picture on the frame: a file scaled to its box, checked at once and
// decoded when first drawn.
#include <SDL.h>

#include <memory>
#include <string>

#include "view/box.h"

namespace qc {

struct ImageBox : Box {
    // The picture in images/ (or any path) scaled to `area`'s size, drawn at its
    // corner. The file is checked at once (a missing or odd one throws
    // GameError naming it); it is decoded when first drawn, so that the
    // pictures of screens not yet shown cost the start nothing.
    ImageBox(Canvas* m, std::string image_str, SDL_Rect area);

    void reload_img();
    void draw_image() const;
    // The picture as drawn, decoded now if it was not yet; throws GameError naming the file.
    SDL_Surface* picture() const;

    int x, y;
    std::string image_str;
    // Null until first drawn (see picture()): the decoded file, which a draw may fill in.
    mutable std::shared_ptr<SDL_Surface> image;
};

}  // namespace qc
