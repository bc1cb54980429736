#pragma once
// The stack of screens the shell's one loop runs.
#include <memory>
#include <vector>

#include "screens/screen.h"

namespace qc {

// The screens on the stack, the top one running. Pushes and pops asked for
// during a turn take effect after it, so a screen never goes while it runs.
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
