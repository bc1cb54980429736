/*
 * Looks up click areas by point or by name and runs their clicks. The pointers returned point into
 * the caller's list and last only as long as it does.
 */
#include "screens/screen.h"

#include "view/box_gui.h"

namespace qc {

const HitArea* area_at(const HitAreas& areas, SDL_Point p) {
    for (const HitArea& area : areas)
        if (rect_contains(area.rect, p)) return &area;
    return nullptr;
}

// True means the event was a left click, even if no area held it; overlapping areas all run.
bool click_at(const HitAreas& areas, const Event& event) {
    if (!event.left_click()) return false;
    for (const HitArea& area : areas)
        if (rect_contains(area.rect, event.at)) area.click();
    return true;
}

const HitArea* area_named(const HitAreas& areas, std::string_view name) {
    for (const HitArea& area : areas)
        if (area.name == name) return &area;
    return nullptr;
}

SDL_Point area_centre(const HitAreas& areas, std::string_view name) {
    const HitArea* area = area_named(areas, name);
    if (!area) throw GameError("no area named " + std::string(name) + " on the screen shown");
    return middle(area->rect);
}

Screen::~Screen() = default;

}  // namespace qc
