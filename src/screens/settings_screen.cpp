#include "screens/settings_screen.h"

#include <algorithm>
#include <string>

#include "platform/paths.h"

namespace qc {

namespace {

// One row a setting: its icon, its name, then its control in one column.
constexpr int kIconX = 50, kLabelX = 110, kControlX = 380, kKeyTextX = 200;
constexpr int kSoundRow = 140, kVolumeRow = 230, kMotionRow = 320;
constexpr int kPipStep = 26;
constexpr int kPips = 100 / Preferences::kVolumeStep;

}  // namespace

void apply_sound(const Preferences& prefs) { sound_output().set_volume(prefs.output_volume()); }

void toggle_sound(Shell& shell) {
    shell.prefs.sound_on = !shell.prefs.sound_on;
    shell.prefs.save();
    apply_sound(shell.prefs);
}

SettingsScreen::SettingsScreen(Shell* main) : App(main, "Settings", 0, 0), controls(main, *this) {
    purchased = true;  // never sold: the gear opens it
    const int x0 = app_pane.x;
    const auto picture = [&](const char* name, int w, int h, int x, int row) {
        return std::make_unique<ImageBox>(shell, picture_path(name), SDL_Rect{x0 + x, row - h / 2, w, h});
    };
    const auto label = [&](const std::string& text, int x, int row, int size) {
        // A line of this size stands about its font's height: centred on the row.
        return std::make_unique<TextBox>(shell, text,
                                         TextStyle{.x = x0 + x, .y = row - size * 2 / 3, .font_size = size});
    };
    sound_icon_on = picture("speaker_on", 48, 48, kIconX, kSoundRow);
    sound_icon_off = picture("speaker_off", 48, 48, kIconX, kSoundRow);
    sound_label = label("Sound", kLabelX, kSoundRow, 30);
    sound_switch_on = picture("switch_on", 96, 48, kControlX, kSoundRow);
    sound_switch_off = picture("switch_off", 96, 48, kControlX, kSoundRow);
    sound_state = label("On", kControlX + 110, kSoundRow, 30);
    no_device_note = std::make_unique<TextBox>(
        shell, kNoSoundDevice, TextStyle{.x = x0 + kLabelX, .y = kSoundRow + 30, .font_size = 20, .color = kAlertRed});

    volume_label = label("Volume", kLabelX, kVolumeRow, 30);
    volume_label->set_tabular(true);
    volume_down = picture("volume_down", 44, 44, kControlX, kVolumeRow);
    for (int k = 0; k < kPips; ++k) {
        pips_on.push_back(picture("pip_on", 20, 40, kControlX + 56 + kPipStep * k, kVolumeRow));
        pips_off.push_back(picture("pip_off", 20, 40, kControlX + 56 + kPipStep * k, kVolumeRow));
    }
    const int pips_end = kControlX + 56 + kPipStep * (kPips - 1) + 20;
    volume_up = picture("volume_up", 44, 44, pips_end + 12, kVolumeRow);

    motion_icon = picture("motion", 48, 48, kIconX, kMotionRow);
    motion_label = label("Reduced motion", kLabelX, kMotionRow, 30);
    motion_switch_on = picture("switch_on", 96, 48, kControlX, kMotionRow);
    motion_switch_off = picture("switch_off", 96, 48, kControlX, kMotionRow);
    motion_state = label("Off", kControlX + 110, kMotionRow, 30);
    motion_note = label("No floating numbers, squash, bounce, glow or sparkles", kLabelX, kMotionRow + 45, 20);

    keys.push_back(label("Keys", kIconX, 450, 30));
    keys.push_back(label("M", kIconX, 495, 20));
    keys.push_back(label("sound off or on, anywhere but in a video's text", kKeyTextX, 495, 20));
    keys.push_back(label("Escape", kIconX, 530, 20));
    keys.push_back(label("back to the menu, as the arrow does", kKeyTextX, 530, 20));
}

void SettingsScreen::sound_changed() {
    shell->prefs.save();
    apply_sound(shell->prefs);
    if (shell->prefs.output_volume() > 0) play_sound(Sound::Click);
}

void SettingsScreen::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) close();
    click(event);
}

HitAreas SettingsScreen::hit_areas() {
    Preferences& p = shell->prefs;
    const auto set_volume = [this, &p](int v) {
        p.volume = std::clamp(v, 0, 100);
        sound_changed();
    };
    HitAreas areas = App::hit_areas();
    areas.push_back({"sound", sound_switch_on->rect, [this, &p] {
                         p.sound_on = !p.sound_on;
                         sound_changed();
                     }});
    areas.push_back(
        {"volume down", volume_down->rect, [&p, set_volume] { set_volume(p.volume - Preferences::kVolumeStep); }});
    areas.push_back(
        {"volume up", volume_up->rect, [&p, set_volume] { set_volume(p.volume + Preferences::kVolumeStep); }});
    areas.push_back({"reduced motion", motion_switch_on->rect, [&p] {
                         p.reduced_motion = !p.reduced_motion;
                         p.save();
                     }});
    areas.push_back(controls.area());
    for (int k = 0; k < kPips; ++k)
        areas.push_back({"volume " + std::to_string((k + 1) * Preferences::kVolumeStep),
                         pips_on[static_cast<size_t>(k)]->rect,
                         [set_volume, k] { set_volume((k + 1) * Preferences::kVolumeStep); }});
    return areas;
}

bool SettingsScreen::draw() {
    const Preferences& p = shell->prefs;
    bg_img->draw_image();
    (p.sound_on ? sound_icon_on : sound_icon_off)->draw_image();
    sound_label->draw_box();
    (p.sound_on ? sound_switch_on : sound_switch_off)->draw_image();
    sound_state->prep_msg(p.sound_on ? "On" : "Off");
    sound_state->draw_box();
    // The choices stay the player's, for a later start with a device.
    if (!sound_output().has_device()) no_device_note->draw_box();

    volume_label->prep_msg("Volume " + std::to_string(p.volume) + "%");
    volume_label->draw_box();
    volume_down->draw_image();
    for (int k = 0; k < kPips; ++k)
        ((k + 1) * Preferences::kVolumeStep <= p.volume ? pips_on : pips_off)[static_cast<size_t>(k)]->draw_image();
    volume_up->draw_image();

    motion_icon->draw_image();
    motion_label->draw_box();
    (p.reduced_motion ? motion_switch_on : motion_switch_off)->draw_image();
    motion_state->prep_msg(p.reduced_motion ? "On" : "Off");
    motion_state->draw_box();
    motion_note->draw_box();

    for (const auto& line : keys) line->draw_box();
    controls.draw();
    title->draw_box();
    back_button->draw_image();
    return true;
}

}  // namespace qc
