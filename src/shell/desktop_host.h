#pragma once
// The desktop's host of the game's turns: it calls Main::turn and sleeps on
// the game's clock until the time the turn asks for. Nothing below it waits:
// a turn returns at once, so a page's animation frame can host it as well.
// Besides the program's loop, the ways to run a part of it that the tests,
// the frame dump and the benchmarks drive the game by.
#include "shell/main.h"

namespace qc {

// Sleeps until `wake` on the game's clock, in the whole milliseconds a turn counts.
void sleep_until(double wake);

// The program's loop: the game started on screen, then its turns until it
// ended. Returns the process's exit status.
int run_game(Main& game);
// One whole turn of the screen on top, and the pause after it.
void run_turn(Main& game);
// One pass of the main screen (input, the 100 ms wait with passive income,
// its step, a frame), with the screens its step opened (a chart) until that
// step is finished and its frame shown; on any other screen, one turn.
void run_pass(Main& game);
// Turns until play runs again after the round end (or the game ended).
void run_round_end(Main& game);
// The wait before its frame alone, of the screen whose turn it is,, and what the wait brings.
void run_wait(Main& game);

}  // namespace qc
