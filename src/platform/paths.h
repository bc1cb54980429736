#pragma once
// Every file and folder of the game folder, in one place. The game keeps
// strictly to its working directory: all paths are relative to it.
#include <string>
#include <string_view>

namespace qc {

inline constexpr const char* kDataFolder = "data";
inline constexpr const char* kUsersFolder = "data/users";
inline constexpr const char* kStocksFolder = "data/stocks";
inline constexpr const char* kUserFile = "data/users/user.json";
inline constexpr const char* kPurchasedFile = "data/users/purchased_apps.json";
inline constexpr const char* kVideosFile = "data/videos.json";
inline constexpr const char* kKeywordsFile = "data/keywords.json";
// Sound, volume and motion: the player's choices, kept across rounds.
inline constexpr const char* kPreferencesFile = "data/preferences.json";
// The player's records of this round and of all time (no rule reads them).
inline constexpr const char* kRecordsFile = "data/records.json";
// Held while a game runs in the folder (FolderLock, saves.h).
inline constexpr const char* kLockFile = "data/.lock";
inline constexpr const char* kFontsFolder = "fonts";
inline constexpr const char* kFontPath = "fonts/porky_font.ttf";
inline constexpr const char* kSoundsFolder = "sounds";
inline constexpr const char* kImagesFolder = "images";
inline constexpr const char* kPostsFolder = "images/posts";
inline constexpr const char* kHelpPage = "images/help.html";

// data/stocks/{name}.json
inline std::string stock_history_path(std::string_view name) {
    return std::string(kStocksFolder) + "/" + std::string(name) + ".json";
}
// images/posts/{post id}.png
inline std::string post_picture_path(std::string_view post_id) {
    return std::string(kPostsFolder) + "/" + std::string(post_id) + ".png";
}
// images/{name}.png: the game's own pictures
inline std::string picture_path(std::string_view name) { return "images/" + std::string(name) + ".png"; }
// sounds/{name}.wav: the game's own sound effects
inline std::string sound_path(std::string_view name) { return "sounds/" + std::string(name) + ".wav"; }

}  // namespace qc
