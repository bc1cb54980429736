#pragma once
// The sign of failing saves: while the disk refuses files (a full disk), a
// red sign on the main screen names each of them, until it is saved again.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "view/box_gui.h"

namespace qc {

struct SaveSign {
    explicit SaveSign(Canvas* on) : canvas(on) {}

    // Follows the files the disk refuses now; the sign's bottom right corner
    // stands a margin inside `corner`.
    void update(SDL_Point corner);
    void draw() const;

    Canvas* canvas;
    std::vector<std::string> paths;  // the files it names
    std::vector<std::unique_ptr<TextBox>> lines;
    SDL_Rect rect{0, 0, 0, 0};
};

}  // namespace qc
