#pragma once
// Places that take a click, looked up by name as the player reads them.
#include <SDL.h>

#include <string_view>

namespace qc {
struct Game;
struct Main;
}  // namespace qc

namespace qc::test {

// The middle of a place that takes a click on the main screen (the menu's
// too) or in its open panel. GameError when none has that name.
SDL_Point point_of(Game& game, std::string_view name);
// The same, or on the round end or the victory screen.
SDL_Point point_of(Main& main, std::string_view name);

}  // namespace qc::test
