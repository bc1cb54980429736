/*
 * Binds one on/off preference to a row of pictures and text. The row keeps no state of its own:
 * on() asks the preferences each time, a click flips and saves the choice there, and step() and
 * draw() then show what they find.
 */
#include "screens/switch_row.h"

#include <algorithm>

#include "platform/sound.h"
#include "screens/sound_choice.h"

namespace qc {

namespace {

constexpr int kIconSide = 48, kSwitchW = 96, kSwitchH = 48;
// The switch ends at 380 + 96 = 476, and the word starts at 490, 14 clear of it.
constexpr int kStateX = kSettingControlX + 110;
constexpr int kNoteBelow = 45, kNoDeviceNoteBelow = 30;

// Throws both for an unknown name and for a choice that is not a switch, so a SwitchRow never
// holds a choice it cannot flip.
ChoiceMember member_named(const std::string& name) {
    const auto& members = choice_members();
    const auto at = std::find_if(members.begin(), members.end(), [&](const ChoiceMember& m) { return m.name == name; });
    if (at == members.end() || !at->is_switch()) throw GameError("the settings have no switch \"" + name + "\"");
    return *at;
}

}  // namespace

// `choice` is looked up through look.member because row_look has been moved from by then; this
// needs `look` declared before `choice` in the struct.
SwitchRow::SwitchRow(Shell* main, SwitchLook row_look, int row)
    : shell(main), look(std::move(row_look)), choice(member_named(look.member)) {
    icon_on = row_picture(shell, look.icon_on, kIconSide, kIconSide, kSettingIconX, row);
    icon_off = row_picture(shell, look.icon_off, kIconSide, kIconSide, kSettingIconX, row);
    label = row_label(shell, look.label, kSettingLabelX, row, 30);
    switch_on = row_picture(shell, "switch_on", kSwitchW, kSwitchH, kSettingControlX, row);
    switch_off = row_picture(shell, "switch_off", kSwitchW, kSwitchH, kSettingControlX, row);
    state = row_label(shell, on() ? "On" : "Off", kStateX, row, 30);
    if (!look.note.empty()) note = row_label(shell, look.note, kSettingLabelX, row + kNoteBelow, 20);
    if (look.is_sound)
        no_device_note = std::make_unique<TextBox>(
            shell, kNoSoundDevice,
            TextStyle{.x = kAppPane.x + kSettingLabelX, .y = row + kNoDeviceNoteBelow, .font_size = 20, .color = kAlertRed});
}

bool SwitchRow::on() const { return shell->prefs.is_on(choice); }

void SwitchRow::flip() {
    shell->prefs.set_on(choice, !on());
    // sound_changed() saves the preferences itself, so only the other switches save here.
    if (look.is_sound) sound_changed(*shell);
    else shell->prefs.save();
}

// Both switch pictures share one place and size, so the rect of switch_on serves in either state.
void SwitchRow::add_areas(HitAreas& areas) { areas.push_back({look.area, switch_on->rect, [this] { flip(); }}); }

void SwitchRow::step() { state->prep_msg(on() ? "On" : "Off"); }

void SwitchRow::draw() const {
    (on() ? icon_on : icon_off)->draw_image();
    label->draw_box();
    (on() ? switch_on : switch_off)->draw_image();
    state->draw_box();
    if (note) note->draw_box();
    // The choices stay the player's, for a later start with a device.
    if (no_device_note && !sound_output().has_device()) no_device_note->draw_box();
}

}  // namespace qc
