#pragma once
// Input events and the pointer: what the player does, and the pointer's look.
#include <SDL.h>

#include <string>

#include "platform/gamepad.h"

namespace qc {

// ---- input ----
// Drop: a file dropped on the window, its path in `text`.
enum class EventKind { Quit, KeyDown, MouseDown, Pad, Drop, Other };
struct Event {
    EventKind kind = EventKind::Other;
    SDL_Keycode key = SDLK_UNKNOWN;  // key presses
    std::string text;                // characters the key press types; a dropped file's path
    int button = 0;                  // mouse presses: 1 is the left button
    SDL_Point at{0, 0};              // mouse presses: the point of the frame, {-1, -1} on a bar
    Uint16 mod = KMOD_NONE;          // key presses: the modifier keys held (Shift, Ctrl...)
    bool pointer_moved = false;      // the mouse moved (an event of no other kind)
    PadAction pad = PadAction::None;  // pad presses: what the press means
    // A left click the focus made (a key or a pad's button acting on the
    // focused area), not the mouse: a screen may answer it otherwise.
    bool from_focus = false;
    // A left click that was a tap on a touch screen: its player may have no
    // keyboard either.
    bool from_touch = false;

    bool left_click() const { return kind == EventKind::MouseDown && button == 1; }
};
// Takes the next pending event. A key press is joined with the text-input
// event SDL sends right after it; a held key's repeats are skipped. A mouse
// press carries the point of the frame it was made at. A pad's press is
// what it means (see read_pad); a held button is one press.
bool poll_event(Event& out);
// Starts a turn's reading of events. A turn that stopped reading early (its
// screen closed) may have left SDL's end-of-poll marker queued: the next
// turn's first poll would stop at it and take what was queued after it, a
// click made meanwhile, a turn late.
void begin_events();
// The pointer's point of the frame now (for the pointer's look).
SDL_Point mouse_position();

// ---- the pointer's look ----
// The hand over what takes a click, the arrow elsewhere. The system cursors
// are made on first use and SDL is told only of a change; a driver without
// cursors (dummy) keeps the request alone, which `shown_pointer` reads back.
enum class Pointer { Arrow, Hand };
void show_pointer(Pointer p);
Pointer shown_pointer();
// Hides the pointer while the player uses keys, and shows it again; SDL is
// told only of a change.
void hide_pointer(bool hidden);
bool pointer_hidden();

}  // namespace qc
