#pragma once
// What the game's window needs of X11 itself, below SDL: where SDL leaves a
// thing to a window manager that may not be running, or measures a window
// one way and places it another. Each does nothing on another driver.
#include <SDL.h>

namespace qc {

// Fullscreen is the window manager's to carry out: SDL asks it through
// _NET_WM_STATE. With none running (a bare X server, a kiosk), nobody
// would, so the window is placed over its display here.
void cover_display_without_manager(SDL_Window* w);

// For a window not shown yet: moved so that the window itself stands at
// (x, y) once a window manager has framed it. SDL reports a window's
// position as the window's own, but a manager puts the frame, title bar
// and all, where the window was asked to open, so every start would open
// the window a title bar lower than the last one left it. Asks the manager
// for the frame's size first (EWMH's _NET_REQUEST_FRAME_EXTENTS); with no
// manager, or one that does not answer, the window stays where it is.
void open_inside_frame(SDL_Window* w, int x, int y);

}  // namespace qc
