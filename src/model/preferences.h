#pragma once
// The player's choices that outlive rounds: sound on or off, its volume,
// reduced motion, and where the window was and how large. Kept in one JSON object of named members, so that more
// choices can join it; members the game does not know are written back as
// they were read.
#include <string>

#include "form/json_form.h"
#include "platform/window_placement.h"

namespace qc {

struct Preferences {
    static constexpr int kDefaultVolume = 70;
    static constexpr int kVolumeStep = 10;
    // Farther than any desktop of displays reaches.
    static constexpr int kLargestPosition = 1 << 20;

    // Reads `path`. Never stops the game: a missing or damaged file leaves the
    // defaults (or, for a damaged one, its last good copy) and one line on stderr.
    explicit Preferences(std::string path);

    // Writes the choices. A file that was damaged at start is first kept
    // aside under a new name: what the game could not read, it never
    // overwrites. A failure is reported and returns false.
    bool save();

    // The volume the sound output plays at: 0 while the sound is off.
    int output_volume() const { return sound_on ? volume : 0; }

    bool sound_on = true;
    int volume = kDefaultVolume;  // 0..100
    bool reduced_motion = false;
    // The window as it was left; a file without one (older games) leaves the
    // first start's size to the game.
    WindowPlacement window;

    std::string path;
    Json file = Json::object();  // the members as read, the game's own updated at each save
    bool damaged = false;        // the file at `path` could not be read whole
    WindowPlacement window_read;  // the window as the file had it

private:
    // The choices back at their defaults, with no member kept.
    void reset_choices();
    // Takes the members of `j`; returns what was wrong with them ("" when nothing).
    std::string take(const Json& j);
    std::string take_window(const Json& w);
};

}  // namespace qc
