#pragma once
// A rename that never replaces what is at its target: the way back from a damaged save moves
// the damaged file aside without losing another one of the same name.
#include <string>

namespace qc {

// Renames `from` to `to` unless something is at `to` already (then false, errno EEXIST).
bool rename_no_replace(const std::string& from, const std::string& to);
// The same for a file system without an atomic no-replace rename: the check and
// the rename are two steps, but nothing else writes in a folder the game holds
// the lock of.
bool rename_if_free(const std::string& from, const std::string& to);

}  // namespace qc
