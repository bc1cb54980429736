#pragma once
// Today's keywords: data/keywords.json, a list of at least two texts.
#include <string>
#include <vector>

namespace qc {

// Reads the keyword list; throws GameError naming the file when it is not a
// JSON list of at least two texts.
std::vector<std::string> read_keywords(const std::string& path);
// Writes the list in the game's one-line form; false (and reported) when the
// disk refused it.
bool save_keywords(const std::string& path, const std::vector<std::string>& keywords);

}  // namespace qc
