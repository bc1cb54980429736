#pragma once
// The game's window: opened resizable at a remembered or first size, shown
// fullscreen on the desktop's own mode, and the map from a point of the
// window to the point of the fixed frame it shows.
#include <SDL.h>

#include <span>

#include "platform/window_placement.h"

namespace qc {

// Opens the window for a frame of frame_w x frame_h, placed as remembered
// (settled against the displays connected now) or at the first size. It
// becomes the window whose pointer `to_frame` maps. Null when SDL fails.
SDL_Window* open_game_window(const WindowPlacement& remembered, int frame_w, int frame_h);
// The window is gone: nothing maps through it any more.
void forget_game_window(SDL_Window* window);

// What to remember of the window: its windowed size and position, and
// whether it is maximised or fullscreen.
WindowPlacement game_window_placement();

// Fullscreen on the desktop's mode (never a change of video mode) and back
// to the windowed size and position it had. Null: the game's window.
void toggle_fullscreen(SDL_Window* window);
// Alt+Enter, the key that toggles fullscreen.
bool is_fullscreen_key(const SDL_KeyboardEvent& key);
// Follows the game window's moves and resizes, so the windowed placement
// is known while it is maximised or fullscreen.
void note_window_event(const SDL_WindowEvent& event);

// The size of a window of design size w x h opened over `game` (the stock
// chart): at the scale the game window shows its frame, bounded by the
// display as the game window is. The design size when `game` is not the game's window.
SDL_Point over_game_size(SDL_Window* game, int w, int h);

// Whether the window can be seen at all: hidden or minimised, nothing is drawn.
bool window_shown(SDL_Window* window);

// The size in pixels of what the window shows (the drawable size, larger than
// the window's size on a high-density screen), and where the frame stands in it.
SDL_Point output_size(SDL_Window* window);
Area shown_frame(SDL_Window* window);

// Sends rectangles of the window's surface to the screen, each cut to the
// surface as it stands now (a size change replaces it), and none that is
// empty: SDL's X11 driver passes a rectangle past the surface's edge on to
// the X server, whose refusal, an X error, would end the game.
void send_window_rects(SDL_Window* window, std::span<const SDL_Rect> rects);

// A point of the game window (as events and SDL_GetMouseState give it) as the
// point of the frame it shows; {-1, -1} on a bar. Without a game window the
// point is returned as it is.
SDL_Point to_frame(SDL_Point window_point);

}  // namespace qc
