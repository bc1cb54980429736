#pragma once
// The whole game as one file the player keeps: every save file of the table
// with its exact bytes, by its data/... name, and the picture of each video,
// by its post id (drawn once, with a colour nothing else records). What one
// game exports another (the desktop's or the page's) imports.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qc {

// The file's own words, so that nothing else is taken for one.
inline constexpr const char* kGameFileFormat = "Quibbet Clicker game";
// Version 2 added the pictures; a version-1 file (none) still imports.
inline constexpr int kGameFileVersion = 2;
inline constexpr int kOldestGameFileVersion = 1;
// Every save at its bound, with each byte escaped, and several dozen
// pictures at theirs stay below this; a larger file is refused before it is
// read, and an export that would be larger is refused.
inline constexpr long long kGameFileLimit = 64LL << 20;
// A video's picture: 500 x 500 (as the picture maker draws it), and even
// stored without compression, four bytes a pixel, well under this bound.
inline constexpr int kPostPictureSide = 500;
inline constexpr long long kPostPictureLimit = 2LL << 20;
// The names exports get: "quibbet-export-<date>-<time>.json".
inline constexpr const char* kExportPrefix = "quibbet-export-";
inline constexpr const char* kExportSuffix = ".json";

// The save files and their bytes, in the table's order, then the videos'
// pictures by their images/posts/{post id}.png names.
using GameFiles = std::vector<std::pair<std::string, std::string>>;

// Every save file of the folder that is there, each read as the start reads
// it first, then the picture of each video of data/videos.json that has one,
// each bounded before it is read and checked as an import checks it: throws
// GameError naming a file the game would refuse.
GameFiles gather_game_files();
// Whether `path` of GameFiles is a video's picture rather than a save file.
bool is_picture_entry(const std::string& path);
// The file's text: {"format": ..., "version": 2, "files": {name: bytes, ...},
// "pictures": {post id: base64 of the PNG, ...}}. Throws GameError when it
// would be larger than an import reads.
std::string game_file_text(const GameFiles& files);
// A new export's name, from the clock.
std::string export_file_name();

// The file's text as the save files it holds: only the table's names, each
// once, each within a save's bound. A file of the table it leaves out gets
// a new game's content. Then its pictures: each named by a post id, once,
// base64 within a picture's bound. Throws GameError naming `source` and the
// problem. Touches no file.
GameFiles parse_game_file(std::string_view text, const std::string& source);
// Reads `path` (bounded before it is read), parses it, and checks every file
// it holds with the loader the start uses, and each picture: a video of the
// file's data/videos.json, a PNG that decodes, 500 x 500. Throws GameError
// naming `path` and the problem; touches nothing of the game.
GameFiles read_game_file(const std::string& path);
// Replaces each save file with the atomic replace (each file's last good copy
// kept as it was). A write that fails puts back every file already written
// and throws GameError naming `source`, the file and the problem. A file
// that cannot be read now is never overwritten: refused first.
void write_game_files(const GameFiles& files, const std::string& source);

}  // namespace qc
