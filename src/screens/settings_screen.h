#pragma once
// The settings screen, opened from the gear on the menu: a row for each
// choice (sound on or off, its volume, reduced motion), the keys it answers,
// and the way to the Controls view. It stands in the right pane like an app
// (paper, title, back arrow; Escape closes it), and every change is saved at
// once in the preferences file.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "screens/app.h"
#include "screens/notation_row.h"
#include "screens/setting_row.h"
#include "screens/sound_choice.h"
#include "screens/statistics_screen.h"
#include "screens/controls_screen.h"
#include "screens/settings_view.h"
#include "screens/switch_row.h"
#include "screens/transfer_row.h"
#include "screens/volume_row.h"

namespace qc {

// The switches every settings screen made from now on shows under the game's
// own rows, their members joining the preferences file (none: the game's own).
void use_added_switches(std::vector<SwitchLook> looks);

struct SettingsScreen final : App {
    explicit SettingsScreen(Shell* shell);

    // Escape closes; Page Down and Page Up turn the rows' pages.
    void handle(const Event& event) override;
    // The rows' texts as the choices stand.
    void step() override;
    bool draw() const override;
    // The back arrow, the shown page's rows, Controls, and the pager's buttons that lead somewhere.
    HitAreas hit_areas() override;
    std::optional<FocusRequest> take_focus_request() override { return std::exchange(focus_request, std::nullopt); }

    // The row whose switch sets `member`; GameError when none does.
    SwitchRow& switch_row(const std::string& member);

    // The rows stand on pages of as many as leave the keys room under them:
    // one page for the game's own. Turning to page `to` (from 0) brings the
    // focus to its first row; a page past the last is none.
    size_t page_count() const;
    std::span<const std::unique_ptr<SettingRow>> rows_shown() const;
    void turn_page(size_t to);
    size_t page_of(const SettingRow& row) const;
    size_t page = 0;

    std::vector<std::unique_ptr<SettingRow>> rows;  // top to bottom, page after page
    SwitchRow* sound = nullptr;                      // among the rows
    VolumeRow* volume = nullptr;
    SwitchRow* motion = nullptr;
    TransferRow* transfer = nullptr;  // export and import of the whole game

    std::vector<std::unique_ptr<TextBox>> keys;  // the keys this screen and M answer, under the rows
    // The buttons to the Controls view and to the statistics, each with its view.
    std::unique_ptr<SettingsViewLink<ControlsScreen>> controls;
    std::unique_ptr<SettingsViewLink<StatisticsScreen>> statistics;
    // With more than one page: "<", "Page N of M" and ">" (each button shown while it leads to a page).
    std::unique_ptr<TextBox> previous_page, page_label, next_page;

private:
    void add_transfer_row();
    void make_keys();
    void make_pager();
    void show_page_number();
    void draw_pager() const;
    std::optional<FocusRequest> focus_request;
};

}  // namespace qc
