#pragma once
// The settings screen's row for the sound's volume: "Volume" with its per
// cent, a minus, a step lit for every tenth of the volume, and a plus.
#include <memory>
#include <vector>

#include "screens/setting_row.h"

namespace qc {

struct VolumeRow final : SettingRow {
    VolumeRow(Shell* shell, int row);

    void step() override;
    void draw() const override;
    // "volume down", "volume up", and "volume N" for each step.
    void add_areas(HitAreas& areas) override;

    Shell* shell;
    std::unique_ptr<TextBox> label;  // with the volume in per cent
    std::unique_ptr<ImageBox> down, up;
    std::vector<std::unique_ptr<ImageBox>> pips_on, pips_off;  // one a step, lit up to the volume

private:
    // The volume, kept in its range, saved, applied and heard.
    void set(int volume);
};

}  // namespace qc
