#pragma once
// The player's sound choices put to the sound output: at the start, on M
// from any screen, and from the settings' rows.
#include "model/preferences.h"
#include "screens/shell.h"

namespace qc {

inline constexpr const char* kNoSoundDevice = "No sound device: the game plays silently";

// The sound output set to the player's choice.
void apply_sound(const Preferences& prefs);
// M: the sound off or on again, saved and applied.
void toggle_sound(Shell& shell);
// A change of the sound saved and applied; with the sound on, a click at the
// new volume, so that the player hears it.
void sound_changed(Shell& shell);

}  // namespace qc
