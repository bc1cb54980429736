#pragma once
// The channel's videos as the player's progress keeps them: the map
// data/videos.json saves, and the pictures of videos that expired since.
// The statistics own it and save it; the channel posts to it and shows it.
#include <string>
#include <vector>

#include "model/video_record.h"

namespace qc {

struct ChannelVideos {
    // Reads data/videos.json (strictly: GameError naming it on any fault). A
    // video whose picture is gone is left out of the map, with a message
    // (reported, and returned for the player once the game runs: "" when all
    // are there) that names the copy of the map as it was. Then the pictures
    // no video owns go.
    std::string load();
    // Writes the map; once it is on the disk, the expired videos' pictures
    // go. Returns whether the map was written.
    bool save();

    VideoMap posted;
    // Pictures of expired videos, deleted once a save of the map without them succeeded.
    std::vector<std::string> expired_pictures;
};

}  // namespace qc
