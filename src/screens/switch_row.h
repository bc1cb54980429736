#pragma once
// A row of the settings screen that turns a choice on or off: its icon, its
// name, the switch and "On" or "Off", and a line under it if it has one.
#include <memory>
#include <string>

#include "model/preferences.h"
#include "screens/setting_row.h"

namespace qc {

// What a switch's row shows, a row of the settings screen's table.
struct SwitchLook {
    std::string member;      // the choice it sets: its member in the preferences file
    std::string area;        // its click area's name
    std::string label;       // its name beside the icon
    const char* icon_on;     // the icon under images/, while on
    const char* icon_off;    // and while off (the same picture for an icon that does not change)
    std::string note;        // a line under the row, or none
    // The sound itself: a change is applied and heard at once, and the row
    // says when no device plays.
    bool is_sound = false;
};

struct SwitchRow final : SettingRow {
    // `row`: the middle of the row, from the frame's top.
    SwitchRow(Shell* shell, SwitchLook look, int row);

    void step() override;
    void draw() const override;
    void add_areas(HitAreas& areas) override;
    bool on() const;

    Shell* shell;
    SwitchLook look;
    ChoiceMember choice;
    std::unique_ptr<ImageBox> icon_on, icon_off;
    std::unique_ptr<TextBox> label, state;
    std::unique_ptr<TextBox> note;            // null without one
    std::unique_ptr<TextBox> no_device_note;  // the sound's, under its switch while no device plays
    std::unique_ptr<ImageBox> switch_on, switch_off;

private:
    void flip();
};

}  // namespace qc
