#pragma once
// Gamepads through SDL's game controller API: pads plugged in are taken, pads
// pulled out let go, while the game runs; a press is read as what it means
// to the game (a move of the focus, an action, back, the settings), so that
// no SDL controller type reaches the screens.
#include <SDL.h>

namespace qc {

// What a pad's press means. The buttons are read by their place on the pad
// (A is the lower of the four, whatever its label), the D-pad and the left
// stick by direction. Quit is the small button left of the pad's centre
// (Back, View, Select, Share, Create or Minus, as the pad labels it).
enum class PadAction { None, Up, Down, Left, Right, Act, Back, Start, Quit };

// The kind of pad the player uses, for the names of its buttons.
enum class PadKind { None, Unknown, Xbox360, XboxOne, PlayStation3, PlayStation, Nintendo };

// The left stick: a push counts past this much of its travel, and the stick
// must come back under the release mark before it counts again, so that a
// push held is one move, not a stream.
inline constexpr int kStickPush = 16000;
inline constexpr int kStickRelease = 8000;

// Starts SDL's game controllers; the pads already plugged in then arrive as
// added devices. Called once the first frame is shown: looking for devices
// takes time no frame should wait for. A machine without pad support plays
// on without pads (one line on stderr). Returns whether pads can be used.
bool start_gamepads();

// Reads one SDL event for the pads: takes a pad plugged in, lets go of one
// pulled out, follows the stick, and returns what a press means (None for
// anything else). Every reader of SDL's events passes them here.
PadAction read_pad(const SDL_Event& e);

// The pad pressed last, or else the first one taken; None when no pad is in.
PadKind pad_kind();
// How many pads are taken now.
int open_pads();
// A kind of SDL's pad as the game names its buttons.
PadKind pad_kind_of(SDL_GameControllerType type);

}  // namespace qc
