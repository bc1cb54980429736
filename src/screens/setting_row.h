#pragma once
// One row of the settings screen: a choice's pictures and words in the
// screen's columns, and the places that change it. Every change is saved at
// once.
#include <SDL.h>

#include <memory>
#include <string>

#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

// The columns every row shares, from the pane's left edge: its icon, its name, its control.
inline constexpr int kSettingIconX = 50, kSettingLabelX = 110, kSettingControlX = 380;

// A line of `size` at `x`, centred on the row at `row`: a line stands about its font's height.
std::unique_ptr<TextBox> row_label(Shell* shell, const std::string& text, int x, int row, int size);
// A picture `w` x `h` at `x`, centred on the row at `row`.
std::unique_ptr<ImageBox> row_picture(Shell* shell, const char* name, int w, int h, int x, int row);

struct SettingRow {
    virtual ~SettingRow() = default;
    // Its texts for the next frame, as the choice stands now.
    virtual void step() {}
    virtual void draw() const = 0;
    // Its places that take a click, each with what the click does.
    virtual void add_areas(HitAreas& areas) = 0;
};

}  // namespace qc
