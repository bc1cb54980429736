#pragma once
// What the way back from a damaged save needs to know of each save file:
// whether its last good copy would load, and what a restored copy may need.
#include <string>

#include "platform/saves.h"

namespace qc {

// Reads `copy` as the loader reads the save file `path`; throws its GameError
// (naming `copy`) when the copy would not load.
void check_save_copy(const std::string& path, const std::string& copy);

// A Recovery that knows the game's save files: the start uses it.
Recovery save_recovery();

}  // namespace qc
