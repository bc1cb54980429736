#pragma once
// The settings screen, opened from the gear on the menu: sound on or off,
// its volume, and reduced motion. It stands in the right pane like an app
// (paper, title, back arrow; Escape closes it), and every change is saved at
// once in the preferences file.
#include <memory>
#include <vector>

#include "platform/sound.h"
#include "screens/app.h"
#include "screens/controls_link.h"

namespace qc {

// The sound output set to the player's choice.
void apply_sound(const Preferences& prefs);
// M: the sound off or on again, saved and applied.
void toggle_sound(Shell& shell);

inline constexpr const char* kNoSoundDevice = "No sound device: the game plays silently";

struct SettingsScreen final : App {
    explicit SettingsScreen(Shell* shell);

    void handle(const Event& event) override;
    bool draw() override;
    HitAreas hit_areas() override;

    std::unique_ptr<ImageBox> sound_icon_on, sound_icon_off;
    std::unique_ptr<TextBox> sound_label, sound_state;
    std::unique_ptr<TextBox> no_device_note;  // under the switch while no device plays
    std::unique_ptr<ImageBox> sound_switch_on, sound_switch_off;

    std::unique_ptr<TextBox> volume_label;  // with the volume in per cent
    std::unique_ptr<ImageBox> volume_down, volume_up;
    std::vector<std::unique_ptr<ImageBox>> pips_on, pips_off;  // one a step, lit up to the volume

    std::unique_ptr<ImageBox> motion_icon;
    std::unique_ptr<TextBox> motion_label, motion_state, motion_note;
    std::unique_ptr<ImageBox> motion_switch_on, motion_switch_off;

    std::vector<std::unique_ptr<TextBox>> keys;  // the keys this screen and M answer
    ControlsLink controls;  // the button to the Controls view, and the view

private:
    // Saves and applies a change of the sound; with the sound on, plays a
    // click at the new volume so that the player hears it.
    void sound_changed();
};

}  // namespace qc
