#pragma once
// A rename that never replaces what is at its target: the way back from a damaged save moves
// the damaged file aside without losing another one of the same name.
#include <string>

namespace qc {

// Renames `from` to `to` unless something is at `to` already (then false, errno EEXIST).
bool rename_no_replace(const std::string& from, const std::string& to);

}  // namespace qc
