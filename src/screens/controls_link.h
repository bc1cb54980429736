#pragma once
// The settings screen's way to the Controls view: a "Controls" button, and
// the view it shows in the settings' place.
#include <memory>

#include "screens/controls_screen.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

struct ControlsLink {
    // `settings_screen`: the screen the button stands on, and the view goes back to;
    // `top`: the button's top edge.
    ControlsLink(Shell* shell, Screen& settings_screen, int top);

    // The button's click area, "controls".
    HitArea area();
    void draw() const;

    Screen& settings_screen;
    std::unique_ptr<TextBox> button;
    std::unique_ptr<ControlsScreen> view;
};

}  // namespace qc
