/*
 * Puts the sound preferences into effect; both ways of changing them save first, then set the
 * output's volume.
 */
#include "screens/sound_choice.h"

#include "platform/sound.h"

namespace qc {

void apply_sound(const Preferences& prefs) { sound_output().set_volume(prefs.output_volume()); }

void toggle_sound(Shell& shell) {
    shell.prefs.sound_on = !shell.prefs.sound_on;
    shell.prefs.save();
    apply_sound(shell.prefs);
}

void sound_changed(Shell& shell) {
    shell.prefs.save();
    apply_sound(shell.prefs);
    // Comes after apply_sound() so that the click has the new volume.
    if (shell.prefs.output_volume() > 0) play_sound(Sound::Click);
}

}  // namespace qc
