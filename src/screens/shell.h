#pragma once
// What the screens may ask of the program around them: the window and its
// panes, the statistics, the player's preferences, the main screen's red
// message, and the way out.
#include <string>

#include "model/preferences.h"
#include "model/settings.h"
#include "platform/paths.h"
#include "view/canvas.h"

namespace qc {

// Thrown by `exit` and caught by the main loop: ending the program unwinds
// every screen loop instead of killing the process, so tests can watch it happen.
struct ExitRequest {
    int status = 0;
};

struct Shell : Canvas {
    virtual ~Shell() = default;

    // Saves and ends the program: throws ExitRequest.
    [[noreturn]] virtual void exit() = 0;
    // A problem the player caused, shown in red on the main screen for nine frames.
    virtual void display_error(const std::string& message) = 0;

    Settings settings;  // the statistics and the fixed settings
    Preferences prefs{kPreferencesFile};  // sound, volume, motion: outside the round reset
};

}  // namespace qc
