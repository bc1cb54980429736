#pragma once
// The one stack of screens the shell's one loop runs.
#include <memory>
#include <vector>

#include "screens/screen.h"

namespace qc {

// The screens on the stack, bottom first. Pushes and pops asked for during a
// turn take effect after it, so a screen never goes while it runs; a screen
// of the right pane (Standing::right_pane) comes and goes at once, as the
// pass it stands in goes on around it.
class ScreenStack {
public:
    // `screen` is owned elsewhere (the main screen, the round end) or, given
    // as `owned`, by the stack until it is popped.
    void push(Screen& screen, std::unique_ptr<Screen> owned = nullptr);
    void pop(Screen& screen);
    // Whether a push or a pop waits for the turn's end.
    bool changing() const { return !pushes_.empty() || !pops_.empty(); }
    // The pops, then the pushes; returns the screens popped that the stack did not own.
    std::vector<Screen*> settle();
    Screen* top() const { return entries_.empty() ? nullptr : entries_.back().screen; }
    // The screen whose turn it is: the top one, or, under one that lets the
    // screen beneath run (an app), the first beneath that does not.
    Screen* turn_screen() const;

    // Shows `screen` (owned elsewhere) in the right pane at once, in place
    // of the one shown there; takes it out at once.
    void show_in_pane(Screen& screen);
    void take_from_pane(Screen& screen);
    // The screen shown in the right pane, or none.
    Screen* pane() const;

    // Drops every screen the stack owns, at once.
    void drop_owned();

private:
    struct Entry {
        Screen* screen;
        std::unique_ptr<Screen> owned;
    };
    std::vector<Entry> entries_, pushes_;
    std::vector<Screen*> pops_;
};

}  // namespace qc
