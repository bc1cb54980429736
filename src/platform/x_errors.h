#pragma once
// What the game does with an error the X server sends back: Xlib's own
// handler ends the program there and then, unsaved and with no word of the
// game's own. A refused request costs a frame's picture at most, so the game
// says so on stderr and goes on.

namespace qc {

// Puts the game's handler of X errors in place, once, before SDL opens a
// display: SDL's own handler, put in place after it, hands every error on
// to it. Nothing without X11.
void survive_x_errors();

}  // namespace qc
