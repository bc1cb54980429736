/*
 * Shows the volume as a percentage and a row of pips, and lets the player change it by a step or
 * jump straight to a pip. Each click area ends in set(), which stores the clamped value and passes
 * the change on; step() and draw() then read the volume from the preferences, so the row keeps no
 * copy.
 */
#include "screens/volume_row.h"

#include <algorithm>
#include <string>

#include "screens/sound_choice.h"

namespace qc {

namespace {

constexpr int kButtonSide = 44, kPipW = 20, kPipH = 40;
// The first pip starts 56 in: the 44 wide button and a gap of 12, the same as kUpGap.
constexpr int kPipStep = 26, kFirstPipX = kSettingControlX + 56, kUpGap = 12;
constexpr int kPips = Choices::kLoudest / Preferences::kVolumeStep;

}  // namespace

VolumeRow::VolumeRow(Shell* main, int row) : shell(main) {
    label = row_label(shell, "Volume", kSettingLabelX, row, 30);
    label->set_tabular(true);
    down = row_picture(shell, "volume_down", kButtonSide, kButtonSide, kSettingControlX, row);
    for (int k = 0; k < kPips; ++k) {
        pips_on.push_back(row_picture(shell, "pip_on", kPipW, kPipH, kFirstPipX + kPipStep * k, row));
        pips_off.push_back(row_picture(shell, "pip_off", kPipW, kPipH, kFirstPipX + kPipStep * k, row));
    }
    const int pips_end = kFirstPipX + kPipStep * (kPips - 1) + kPipW;
    up = row_picture(shell, "volume_up", kButtonSide, kButtonSide, pips_end + kUpGap, row);
}

void VolumeRow::set(int volume) {
    shell->prefs.volume = std::clamp(volume, 0, Choices::kLoudest);
    sound_changed(*shell);
}

void VolumeRow::add_areas(HitAreas& areas) {
    const Preferences& p = shell->prefs;
    // p refers to the preferences themselves, so the volume is read at the click, not when the
    // areas were built.
    areas.push_back({"volume down", down->rect, [this, &p] { set(p.volume - Preferences::kVolumeStep); }});
    areas.push_back({"volume up", up->rect, [this, &p] { set(p.volume + Preferences::kVolumeStep); }});
    for (int k = 0; k < kPips; ++k)
        areas.push_back({"volume " + std::to_string((k + 1) * Preferences::kVolumeStep),
                         pips_on[static_cast<size_t>(k)]->rect,
                         [this, k] { set((k + 1) * Preferences::kVolumeStep); }});
}

void VolumeRow::step() { label->prep_msg("Volume " + std::to_string(shell->prefs.volume) + "%"); }

void VolumeRow::draw() const {
    const int volume = shell->prefs.volume;
    label->draw_box();
    down->draw_image();
    // Pip k stands for k + 1 steps and lights only once that much is reached: with steps of 10, a
    // volume of 35 lights three.
    for (int k = 0; k < kPips; ++k)
        ((k + 1) * Preferences::kVolumeStep <= volume ? pips_on : pips_off)[static_cast<size_t>(k)]->draw_image();
    up->draw_image();
}

}  // namespace qc
