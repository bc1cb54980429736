/*
 * Drives the game by calling turn() and sleeping until the time it returns, for the whole program
 * or for a chosen stretch of it.
 */
#include "shell/desktop_host.h"

#include <functional>
#include <optional>
#include <utility>

#include "platform/system.h"

namespace qc {

namespace {

// Turns until `done` (or the game ended).
void turn_until(Main& game, const std::function<bool()>& done) {
    while (!game.exit_status && !done()) run_turn(game);
}

}  // namespace

void sleep_until(double wake) {
    if (const int ms = ms_until(wake, clock().now()); ms > 0) clock().sleep_ms(ms);
}

int run_game(Main& game) {
    try {
        game.start();
        while (!game.exit_status) sleep_until(game.turn(clock().now()));
        return *game.exit_status;
    } catch (const GameError&) {
        // Whatever broke, the player's progress in memory is still sound: keep it.
        game.progress.save();
        throw;
    }
}

void run_turn(Main& game) {
    // A turn with a wait takes several calls to turn(), so the finished count, not the first
    // return, marks its end.
    const long long finished = game.turns_finished;
    while (!game.exit_status && game.turns_finished == finished) sleep_until(game.turn(clock().now()));
}

void run_pass(Main& game) {
    bool turned = false;
    // The exchange yields false at the first check, which forces one turn even when no step is
    // held.
    turn_until(game, [&] { return std::exchange(turned, true) && !game.game->step_held(); });
}

void run_round_end(Main& game) {
    // Both are needed: the victory click sets game_running while its screen is still on top.
    turn_until(game, [&] { return game.screens.turn_screen() == game.game.get() && game.progress.game_running; });
}

void run_wait(Main& game) {
    if (!game.begin_wait()) return;
    while (const std::optional<double> wake = game.wait_on(clock().now())) sleep_until(*wake);
}

}  // namespace qc
