#pragma once
// Whether a screen may have a window of its own beside the game's.

namespace qc {

// A stock's chart opens in a window of its own where the platform gives one
// (the desktop); where it does not (a page's one canvas), it is drawn on the
// game's frame.
bool own_windows_given();

}  // namespace qc
