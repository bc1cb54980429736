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

// Today's keywords, data/keywords.json: the booster picks and shows them,
// the channel scores its videos by them.
struct DailyKeywords {
    // Reads data/keywords.json (read_keywords' errors).
    void load();
    // Two of `candidates` at random, the same one possibly twice, written at
    // once. Should the disk refuse them, the pick holds for this run all the
    // same, and the next save of the player's progress tries the file again.
    void pick(const std::vector<std::string>& candidates);
    // Writes the keywords when their last write failed; false when it fails again.
    bool write_pending();

    std::vector<std::string> list;
    bool pending = false;  // the file is behind the pick
};

}  // namespace qc
