#pragma once
// The settings screen's way to the statistics: a "Statistics" button, and
// the view it shows in the settings' place.
#include <memory>

#include "screens/screen.h"
#include "screens/shell.h"
#include "screens/statistics_screen.h"
#include "view/box_gui.h"

namespace qc {

struct StatisticsLink {
    // `settings_screen`: the screen the button stands on, and the view goes back to;
    // `top`: the button's top edge.
    StatisticsLink(Shell* shell, Screen& settings_screen, int top);

    // The button's click area, "statistics".
    HitArea area();
    void draw() const;

    Screen& settings_screen;
    std::unique_ptr<TextBox> button;
    std::unique_ptr<StatisticsScreen> view;
};

}  // namespace qc
