/*
 * Finds a click's place by gathering named hit areas from the screens and returning the centre of
 * the one asked for.
 */
#include "places.h"

#include <utility>

#include "screens/game.h"
#include "shell/main.h"

namespace qc::test {

namespace {
void append(HitAreas& to, HitAreas more) {
    for (HitArea& area : more) to.push_back(std::move(area));
}
}  // namespace

SDL_Point point_of(Game& game, std::string_view name) {
    Screen* open = game.pane();
    HitAreas areas = game.hit_areas(!open);
    if (open) append(areas, open->hit_areas());
    return area_centre(areas, name);
}

// Round end and victory areas come first, so a name also used in the game finds theirs.
SDL_Point point_of(Main& main, std::string_view name) {
    HitAreas areas = main.round_end->hit_areas();
    append(areas, main.victory->hit_areas());
    if (area_named(areas, name)) return area_centre(areas, name);
    return point_of(*main.game, name);
}

}  // namespace qc::test
