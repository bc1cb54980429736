#pragma once
// The statistics, opened from the settings: the player's records in two
// columns, this round and all time, each number written as the player chose.
// It stands in the settings' place (paper, title, back arrow) while play goes
// on beneath it; its back arrow, Escape and a pad's B go back to the settings.
#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "screens/settings_view.h"

namespace qc {

struct StatisticsScreen final : SettingsView {
    // `back_to`: the settings screen, which the view goes back to in the right pane.
    StatisticsScreen(Shell* shell, Screen& back_to);

    // The records' figures as they stand now, in the chosen notation.
    void step() override;
    bool draw() const override;

    std::unique_ptr<TextBox> round_heading, all_time_heading, since;
    // One row a record: its name, then its figure this round and in all time.
    struct Row {
        std::unique_ptr<TextBox> name, round, all_time;
    };
    std::vector<Row> rows;
};

// "0 s", "59 s", "1 min 05 s", "2 h 03 min": time played as the screen shows it.
std::string time_played_text(long long seconds);

}  // namespace qc
