#pragma once
// Where an exported game goes and where a game to import comes from: on the
// desktop a file in the game folder and a file dropped on the window; in the
// browser a download and the page's file chooser.
#include <optional>
#include <string>
#include <string_view>

namespace qc {

// Hands `text` to the player as the file `name` (a name of the game's own):
// written into the game folder, or downloaded. Returns what to tell the
// player of where it went. Throws GameError naming the file.
std::string hand_out_export(const std::string& name, std::string_view text);

// The Import button. On the desktop: the newest export in the game folder,
// or none. In the browser: none now; the page's file chooser opens, and the
// chosen file comes later as a dropped file (EventKind::Drop).
std::optional<std::string> pick_import_file();

// What the Import button does, in a line for the player.
std::string import_hint();

}  // namespace qc
