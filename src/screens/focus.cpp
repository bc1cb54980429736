#include "screens/focus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <utility>

#include "view/box.h"

namespace qc {

namespace {


bool same_rect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool reads_before(const HitArea& a, const HitArea& b) {
    if (a.pane != b.pane) return a.pane < b.pane;
    return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
}

// Whether two areas stand on one line: each one's middle within the other's
// height (a step of the volume beside its taller minus and plus).
bool on_one_line(const HitArea& a, const HitArea& b) {
    const int am = a.rect.y + a.rect.h / 2, bm = b.rect.y + b.rect.h / 2;
    return a.pane == b.pane && am >= b.rect.y && am < b.rect.y + b.rect.h && bm >= a.rect.y &&
           bm < a.rect.y + a.rect.h;
}

// How far apart two rectangles are: 0 when they touch or overlap.
long long gap_between(const SDL_Rect& a, const SDL_Rect& b) {
    const long long dx = std::max({0, a.x - (b.x + b.w), b.x - (a.x + a.w)});
    const long long dy = std::max({0, a.y - (b.y + b.h), b.y - (a.y + a.h)});
    return dx * dx + dy * dy;
}

// How far `to` lies from `from` going `how`; none when it lies elsewhere.
// Across the way counts double, so that the area straight ahead wins over
// a nearer one off to the side.
std::optional<long long> distance_going(FocusMove how, SDL_Point from, SDL_Point to) {
    const long long dx = to.x - from.x, dy = to.y - from.y;
    long long ahead = 0, across = 0;
    switch (how) {
        case FocusMove::Left: ahead = -dx, across = dy; break;
        case FocusMove::Right: ahead = dx, across = dy; break;
        case FocusMove::Up: ahead = -dy, across = dx; break;
        case FocusMove::Down: ahead = dy, across = dx; break;
        default: return std::nullopt;
    }
    if (ahead <= 0) return std::nullopt;
    return ahead + 2 * std::llabs(across);
}

// Whether `to` overlaps `from` across the way `how` goes (rows for Left and
// Right, columns for Up and Down).
bool in_lane(FocusMove how, const SDL_Rect& from, const SDL_Rect& to) {
    if (how == FocusMove::Left || how == FocusMove::Right) return to.y < from.y + from.h && from.y < to.y + to.h;
    return to.x < from.x + from.w && from.x < to.x + to.w;
}

std::optional<FocusMove> move_of(const Event& event) {
    switch (event.key) {
        case SDLK_TAB: return (event.mod & KMOD_SHIFT) ? FocusMove::Previous : FocusMove::Next;
        case SDLK_LEFT: return FocusMove::Left;
        case SDLK_RIGHT: return FocusMove::Right;
        case SDLK_UP: return FocusMove::Up;
        case SDLK_DOWN: return FocusMove::Down;
        default: return std::nullopt;
    }
}

bool is_act_key(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE; }

}  // namespace

std::vector<size_t> reading_order(const HitAreas& areas) {
    std::vector<size_t> by_top(areas.size());
    std::iota(by_top.begin(), by_top.end(), size_t{0});
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](size_t a, size_t b) { return reads_before(areas[a], areas[b]); });
    // Line by line: the highest area left, with every one on its line, left to right.
    std::vector<size_t> order;
    std::vector<bool> placed(areas.size(), false);
    for (size_t i = 0; i < by_top.size(); ++i) {
        if (placed[by_top[i]]) continue;
        std::vector<size_t> line;
        for (size_t j = i; j < by_top.size(); ++j)
            if (!placed[by_top[j]] && (j == i || on_one_line(areas[by_top[i]], areas[by_top[j]])))
                line.push_back(by_top[j]);
        std::stable_sort(line.begin(), line.end(), [&](size_t a, size_t b) { return areas[a].rect.x < areas[b].rect.x; });
        for (size_t k : line) {
            placed[k] = true;
            order.push_back(k);
        }
    }
    return order;
}

bool Focus::take(Screen& screen, const Event& event) {
    if (event.pointer_moved || event.kind == EventKind::MouseDown) {
        shown_ = false;
        return false;
    }
    if (event.kind == EventKind::Pad) return take_pad(screen, event.pad);
    if (event.kind != EventKind::KeyDown) return false;
    const std::optional<FocusMove> how = move_of(event);
    if (!how && !is_act_key(event.key)) return false;
    if (screen.uses_key(event.key)) return false;
    use(screen, how);
    return true;
}

bool Focus::take_pad(Screen& screen, PadAction action) {
    switch (action) {
        case PadAction::Up: use(screen, FocusMove::Up); break;
        case PadAction::Down: use(screen, FocusMove::Down); break;
        case PadAction::Left: use(screen, FocusMove::Left); break;
        case PadAction::Right: use(screen, FocusMove::Right); break;
        case PadAction::Act: use(screen, std::nullopt); break;
        // Back is what Escape is on each screen, and Quit what F11 is: a player
        // with a pad alone can save and quit from the menu too.
        case PadAction::Back: hand_key(screen, SDLK_ESCAPE); break;
        case PadAction::Quit: hand_key(screen, SDLK_F11); break;
        case PadAction::Start: {
            // The settings, where the screen shows their gear.
            const HitAreas areas = screen.hit_areas();
            if (const HitArea* gear = area_named(areas, kSettingsArea)) click_middle(screen, *gear);
            break;
        }
        case PadAction::None: return false;
    }
    return true;
}

void Focus::hand_key(Screen& screen, SDL_Keycode key) {
    Event press;
    press.kind = EventKind::KeyDown;
    press.key = key;
    hand(screen, press);
}

void Focus::hand(Screen& screen, const Event& event) {
    screen.handle(event);
    // Where the screen wants the focus after it (a keyboard opened or put away).
    follow(screen);
}

void Focus::use(Screen& screen, std::optional<FocusMove> how) {
    if (!shown_) {
        // Shown where it was, or on the first area: the player sees it before it acts.
        const HitAreas areas = screen.hit_areas();
        const std::vector<size_t> order = reading_order(areas);
        if (order.empty()) return;
        const std::optional<size_t> at = locate(areas, order);
        focus_on(areas[order[at.value_or(0)]]);
        shown_ = true;
        return;
    }
    if (how) move(screen, *how);
    else act(screen);
}

void Focus::move(Screen& screen, FocusMove how) {
    const HitAreas areas = screen.hit_areas();
    const std::vector<size_t> order = reading_order(areas);
    shown_ = true;
    if (order.empty()) return;
    const std::optional<size_t> at = locate(areas, order);
    const size_t n = order.size();
    if (how == FocusMove::Next || how == FocusMove::Previous) {
        size_t to = 0;
        if (at) to = how == FocusMove::Next ? (*at + 1) % n : (*at + n - 1) % n;
        else if (any_) to = how == FocusMove::Next ? after_last(areas, order) % n : (after_last(areas, order) + n - 1) % n;
        else to = how == FocusMove::Next ? 0 : n - 1;
        focus_on(areas[order[to]]);
        return;
    }
    if (!at) {
        focus_on(areas[order[any_ ? after_last(areas, order) % n : 0]]);
        return;
    }
    const HitArea& current = areas[order[*at]];
    const SDL_Point from = middle(current.rect);
    // An area in the focused one's lane (overlapping it across the way) wins
    // over any off to the side: Right from a key goes along its row, even to
    // a wide key further on than one a row up.
    std::pair<bool, long long> best{true, std::numeric_limits<long long>::max()};
    const HitArea* chosen = nullptr;
    for (size_t k : order) {
        if (k == order[*at]) continue;
        if (!current.group.empty() && areas[k].group != current.group) continue;
        const std::optional<long long> d = distance_going(how, from, middle(areas[k].rect));
        if (!d) continue;
        const std::pair<bool, long long> rank{!in_lane(how, current.rect, areas[k].rect), *d};
        if (rank < best) {
            best = rank;
            chosen = &areas[k];
        }
    }
    // Nothing that way: the focus stays.
    if (chosen) focus_on(*chosen);
}

bool Focus::act(Screen& screen) {
    const std::optional<HitArea> area = focused(screen);
    if (!area) return false;
    click_middle(screen, *area);
    return true;
}

void Focus::click_middle(Screen& screen, const HitArea& area) {
    Event click;
    click.kind = EventKind::MouseDown;
    click.button = SDL_BUTTON_LEFT;
    click.at = middle(area.rect);
    click.from_focus = true;
    hand(screen, click);
}

void Focus::follow(Screen& screen) {
    const HitAreas areas = screen.hit_areas();
    if (const std::optional<FocusRequest> wanted = screen.take_focus_request()) {
        if (const HitArea* area = area_named(areas, wanted->area)) {
            focus_on(*area);
            if (wanted->unseen) shown_ = false;
            return;
        }
    }
    if (!any_ || areas.empty() || locate(areas, reading_order(areas))) return;
    // Its area went (a post, a purchase): the nearest that remains, in its
    // own pane if one does there, the first in reading order among equals.
    const HitArea* nearest = nullptr;
    std::pair<bool, long long> best{true, std::numeric_limits<long long>::max()};
    for (size_t k : reading_order(areas)) {
        const std::pair<bool, long long> rank{areas[k].pane != pane_, gap_between(areas[k].rect, rect_)};
        if (!nearest || rank < best) {
            best = rank;
            nearest = &areas[k];
        }
    }
    focus_on(*nearest);
}

std::optional<HitArea> Focus::focused(Screen& screen) const {
    if (!shown_ || !any_) return std::nullopt;
    HitAreas areas = screen.hit_areas();
    const std::vector<size_t> order = reading_order(areas);
    const std::optional<size_t> at = locate(areas, order);
    if (!at) return std::nullopt;
    return std::move(areas[order[*at]]);
}

std::optional<size_t> Focus::locate(const HitAreas& areas, const std::vector<size_t>& order) const {
    if (!any_) return std::nullopt;
    std::optional<size_t> by_name;
    for (size_t k = 0; k < order.size(); ++k) {
        const HitArea& area = areas[order[k]];
        if (area.name != name_) continue;
        if (same_rect(area.rect, rect_)) return k;
        // Its text changed its width, or it moved: still the same area.
        if (!by_name) by_name = k;
    }
    return by_name;
}

size_t Focus::after_last(const HitAreas& areas, const std::vector<size_t>& order) const {
    // Where the area that went would read among those there now.
    HitAreas with_it = areas;
    with_it.push_back({name_, rect_, [] {}, "", pane_});
    const std::vector<size_t> all = reading_order(with_it);
    const auto at = std::find(all.begin(), all.end(), areas.size());
    return std::min(order.size(), static_cast<size_t>(at - all.begin()));
}

void Focus::focus_on(const HitArea& area) {
    any_ = true;
    name_ = area.name;
    rect_ = area.rect;
    pane_ = area.pane;
}

}  // namespace qc
