#pragma once
// What the screens may ask of the program around them: the window and its
// panes, the player's progress and preferences, the main screen's red
// message, a screen over the others, and the way out.
#include <memory>
#include <string>

#include "form/notation.h"
#include "model/preferences.h"
#include "model/progress.h"
#include "platform/paths.h"
#include "view/canvas.h"

namespace qc {

struct Screen;

// How the program ends: saving what play changed, or with everything on
// disk already (the victory screen saved on opening).
enum class Ending { Save, Saved };

struct Shell : Canvas {
    virtual ~Shell() = default;

    // Ends the program once the screen's turn is over: the loop saves (see
    // Ending), closes the window and returns the exit status. A screen stops
    // its turn's work once it asked.
    virtual void request_exit(Ending ending = Ending::Save) = 0;
    // Puts `screen` on top from the next turn; the stack owns it until it closes.
    virtual void open(std::unique_ptr<Screen> screen) = 0;
    // Puts `screen`, owned elsewhere, on the stack: one of the right pane
    // (Standing::right_pane: an app) at once, in place of the one there;
    // any other from the next turn.
    virtual void show(Screen& screen) = 0;
    // Takes `screen` off the stack once its turn is over; one of the right
    // pane at once.
    virtual void close(Screen& screen) = 0;
    // The screen shown in the main screen's right pane (an app, the
    // settings, one of their views), or none: the menu.
    virtual Screen* right_pane_screen() const = 0;
    // A problem the player caused, shown in red on the main screen for nine frames.
    virtual void display_error(const std::string& message) = 0;
    // Writes what play changed (as the minute's save does); whether every file was written.
    virtual bool save_progress() = 0;
    // The save files were replaced (an imported game): once the turn is over,
    // the game in memory is built again from the folder, as the start builds
    // it, with nothing saved over them first; `notice` then tells the player.
    virtual void rebuild_from_folder(std::string notice) = 0;

    // A number as the player chose to read them (the preferences' "numbers");
    // a real one rounded half to even first.
    std::string number(const Num& n) const {
        return n.real ? number_text(n.d, prefs.numbers) : number_text(n.i, prefs.numbers);
    }

    Progress progress;  // statistics, bought apps, the channel's videos
    Preferences prefs{kPreferencesFile};  // sound, volume, motion: outside the round reset
};

}  // namespace qc
