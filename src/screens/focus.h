#pragma once
// Play without a mouse: a focus over the click areas of the screen on top.
// Tab and Shift+Tab go through them in reading order, the arrows by
// direction, and Enter or Space hands the screen a left click at the focused
// area's middle, the same click the mouse makes there. A gamepad uses the
// same focus: its D-pad and stick as the arrows, A as Enter, B as Escape,
// and Start as a click on the settings' gear where the screen shows it.
#include <SDL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "screens/screen.h"

namespace qc {

// The areas' indices in reading order: pane by pane, and in each line by
// line from the top, each line left to right; a line is the areas that
// stand on the highest one's line (areas at the same place keep the list's
// order).
std::vector<size_t> reading_order(const HitAreas& areas);

enum class FocusMove { Next, Previous, Left, Right, Up, Down };

class Focus {
public:
    // Takes `event` when it moves or uses the focus on `screen` and the
    // screen gives the key no other meaning, or it is a pad's press; returns
    // whether it did. The first such key or pad move while the focus is
    // hidden only shows it. The mouse moving or clicking hides it (and goes
    // on to the screen).
    bool take(Screen& screen, const Event& event);
    // Moves the focus on `screen`'s areas now, and shows it.
    void move(Screen& screen, FocusMove how);
    // Clicks the focused area at its middle (a click marked as the focus's);
    // false when none is focused.
    bool act(Screen& screen);
    // After an event: goes to the area the screen asks for (shown or not, as
    // it was, unless asked to wait unseen), or, when the focused area went,
    // to the nearest that remains.
    void follow(Screen& screen);
    // The focused area on `screen` now, while the focus is shown; null when
    // hidden or when that area is gone.
    std::optional<HitArea> focused(Screen& screen) const;
    bool shown() const { return shown_; }
    void hide() { shown_ = false; }

private:
    bool take_pad(Screen& screen, PadAction action);
    // Shows the focus when hidden; else moves it `how`, or acts without one.
    void use(Screen& screen, std::optional<FocusMove> how);
    void click_middle(Screen& screen, const HitArea& area);
    // Hands `screen` a press of `key`, as a pad's button that means that key.
    void hand_key(Screen& screen, SDL_Keycode key);
    // Hands `screen` an event the focus made, then goes where the screen asks.
    void hand(Screen& screen, const Event& event);
    // Where the focused area is in `order` over `areas`, if it is still there.
    std::optional<size_t> locate(const HitAreas& areas, const std::vector<size_t>& order) const;
    // The first place in `order` at or after where the focused area was.
    size_t after_last(const HitAreas& areas, const std::vector<size_t>& order) const;
    void focus_on(const HitArea& area);

    bool shown_ = false;
    bool any_ = false;  // an area was focused once (name_ and rect_ hold it)
    std::string name_;
    SDL_Rect rect_{0, 0, 0, 0};
    int pane_ = 0;
};

}  // namespace qc
