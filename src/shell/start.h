#pragma once
// The start both programs share, the desktop's and the page's: the folder
// taken for this game alone, then the game built from its saves.
#include <memory>

#include "platform/saves.h"
#include "shell/main.h"

namespace qc {

// Before anything is read or swept: a second game in the same folder would
// overwrite the first one's saves, or have its own overwritten. Says why when not.
bool folder_ours(const FolderLock& lock);

// The game built from its saves; a damaged save offers its way back, and the
// game is built again after it. None when the player cannot or will not go on.
std::unique_ptr<Main> start_game(Recovery& recovery);

}  // namespace qc
