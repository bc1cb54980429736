#pragma once
// Where the saves are kept beyond the program's own files. On the desktop a written file is on
// the disk already; in the browser the game's data/ folder is a copy in memory of the page's
// IndexedDB, which is brought up to date after each file the game writes.
#include <string>

namespace qc {

// Called once `path` was written whole (after its atomic replace).
void keep_written(const std::string& path);

}  // namespace qc
