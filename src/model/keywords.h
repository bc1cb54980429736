#pragma once
// Today's keywords: data/keywords.json, a list of at least two texts.
#include <cstddef>
#include <string>
#include <vector>

namespace qc {

// The most of a keyword the booster shows: the game's own keywords are a few
// letters, but the file may hold any text, and drawing a text of megabytes
// takes seconds and gigabytes.
inline constexpr size_t kShownKeywordChars = 40;

// Reads the keyword list; throws GameError naming the file when it is not a
// JSON list of at least two texts.
std::vector<std::string> read_keywords(const std::string& path);
// Writes the list in the game's one-line form; false (and reported) when the
// disk refused it.
bool save_keywords(const std::string& path, const std::vector<std::string>& keywords);

}  // namespace qc
