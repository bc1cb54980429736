#pragma once
// The settings screen, opened from the gear on the menu: a row for each
// choice (sound on or off, its volume, reduced motion), the keys it answers,
// and the way to the Controls view. It stands in the right pane like an app
// (paper, title, back arrow; Escape closes it), and every change is saved at
// once in the preferences file.
#include <memory>
#include <vector>

#include "screens/app.h"
#include "screens/controls_link.h"
#include "screens/setting_row.h"
#include "screens/sound_choice.h"
#include "screens/statistics_link.h"
#include "screens/switch_row.h"
#include "screens/volume_row.h"

namespace qc {

// A switch a test adds under the game's own rows before the game is made; its
// member joins the preferences file. clear_extra_switches: the game's own again.
void add_extra_switch(SwitchLook look);
void clear_extra_switches();

struct SettingsScreen final : App {
    explicit SettingsScreen(Shell* shell);

    void handle(const Event& event) override;
    bool draw() override;
    HitAreas hit_areas() override;

    // The row whose switch sets `member`; GameError when none does.
    SwitchRow& switch_row(const std::string& member);

    std::vector<std::unique_ptr<SettingRow>> rows;  // top to bottom
    SwitchRow* sound = nullptr;                      // among the rows
    VolumeRow* volume = nullptr;
    SwitchRow* motion = nullptr;

    std::vector<std::unique_ptr<TextBox>> keys;  // the keys this screen and M answer, under the rows
    std::unique_ptr<ControlsLink> controls;      // the button to the Controls view, and the view
    std::unique_ptr<StatisticsLink> statistics;  // the button to the statistics, and the view
};

}  // namespace qc
