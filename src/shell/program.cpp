// Quibbet Clicker: the program creates the game shell and runs it.
#include <SDL.h>

#include "shell/main.h"

int main(int, char**) {
    try {
        qc::Main game;
        return game.run();
    } catch (const qc::GameError& e) {
        qc::show_fatal_error(e.what());
        return 1;
    }
}
