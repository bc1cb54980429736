#pragma once
// Plays a game from the save files in the current folder, as a player would
// on a fast clock, and reads back every file it wrote with the game's own
// loaders. Shared by the tests and the fuzz targets: no test framework here.
#include <string>

namespace qc::test {

// Gives each video that data/videos.json lists a picture when it has none
// (the start needs them; they are no part of the map the loader checked).
// Returns false, adding none, when the file lists more than a player can post.
bool give_videos_pictures();

struct PlayPlan {
    int passes = 40;         // frames with the market open
    bool post = true;        // a post, with its picture and its save
    bool next_start = true;  // a whole start of the game at the end
};

struct PlayOutcome {
    bool started = false;  // false: the start refused the files (its message in `problems`)
    std::string problems;  // empty when everything the game wrote loaded again
};

// Starts the game in the current folder on a fast clock seeded with `seed`,
// then plays: purchases from the menu and the booster, clicks on the quibbet
// and the bear, a post, audience steps on every video, frames with the market
// open and a stock bought and sold, a save, a round end (or the victory) and
// the exit's save. After each save every file and every last good copy must
// load again, and at the end the next start must succeed.
PlayOutcome play_save_and_load(unsigned long long seed, const PlayPlan& plan = {});

}  // namespace qc::test
