#pragma once
// The system's message box, for what the player must see even when the
// game's own window is gone or was never opened.
#include <string>
#include <vector>

namespace qc {

// Shows an error box with `buttons` (left to right) and waits for the player.
// Returns the index of the button pressed; closing the box is the last
// button, as Escape is; Enter takes the button only when there is one. The
// box does not wrap `text`: break long lines first. -1 when no box can be
// shown: no display to open, or a driver without a screen (the tests' dummy).
// Over a running game the box shows on its display; otherwise SDL starts for
// the box alone and ends after it.
int show_message_box(const std::string& title, const std::string& text,
                     const std::vector<std::string>& buttons = {"OK"});

}  // namespace qc
