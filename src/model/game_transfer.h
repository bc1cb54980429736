#pragma once
// The whole game as one file the player keeps: every save file of the table
// with its exact bytes, by its data/... name. What one game exports another
// (the desktop's or the page's) imports.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qc {

// The file's own words, so that nothing else is taken for one.
inline constexpr const char* kGameFileFormat = "Quibbet Clicker game";
inline constexpr int kGameFileVersion = 1;
// Every save at its bound, with each byte escaped, stays far below this; a
// larger file is refused before it is read.
inline constexpr long long kGameFileLimit = 16LL << 20;
// The names exports get: "quibbet-export-<date>-<time>.json".
inline constexpr const char* kExportPrefix = "quibbet-export-";
inline constexpr const char* kExportSuffix = ".json";

// The save files and their bytes, in the table's order.
using GameFiles = std::vector<std::pair<std::string, std::string>>;

// Every save file of the folder that is there, each read as the start reads
// it first: throws GameError naming a file the game would refuse.
GameFiles gather_game_files();
// The file's text: {"format": ..., "version": 1, "files": {name: bytes, ...}}.
std::string game_file_text(const GameFiles& files);
// A new export's name, from the clock.
std::string export_file_name();

// The file's text as the save files it holds: only the table's names, each
// once, each within a save's bound. A file of the table it leaves out gets
// a new game's content. Throws GameError naming `source` and the problem.
// Touches no file.
GameFiles parse_game_file(std::string_view text, const std::string& source);
// Reads `path` (bounded before it is read), parses it, and checks every file
// it holds with the loader the start uses: throws GameError naming `path`
// and the problem; touches nothing of the game.
GameFiles read_game_file(const std::string& path);
// Replaces each save file with the atomic replace (each file's last good copy
// kept as it was). A write that fails puts back every file already written
// and throws GameError naming `source`, the file and the problem. A save
// file that cannot be read now is never overwritten: refused first.
void write_game_files(const GameFiles& files, const std::string& source);

}  // namespace qc
