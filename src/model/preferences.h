#pragma once
// The player's choices that outlive rounds: sound on or off, its volume,
// reduced motion, and where the window was and how large. Kept in one JSON object of named members, so that more
// choices can join it; members the game does not know are written back as
// they were read.
#include <string>
#include <vector>

#include "form/json_form.h"
#include "form/notation.h"
#include "platform/window_placement.h"

namespace qc {

// The choices as a new player finds them: each default is stated here once.
struct Choices {
    static constexpr int kDefaultVolume = 70;
    static constexpr int kLoudest = 100;

    bool sound_on = true;
    int volume = kDefaultVolume;  // 0..kLoudest
    bool reduced_motion = false;
    // How the numbers the player reads are written.
    Notation numbers = Notation::Plain;
    // The window as it was left; a file without one (older games) leaves the
    // first start's size to the game.
    WindowPlacement window;
};

// One member of the file that holds a choice: a switch (on or off), a whole
// number in a range or a notation's name. The file lists them in this table's
// order.
struct ChoiceMember {
    std::string name;  // in the file
    bool Choices::*flag = nullptr;
    int Choices::*number = nullptr;
    int lowest = 0, highest = 0;  // a number's range
    Notation Choices::*notation = nullptr;
    // Written once the player changed it (or the file held it): a choice
    // that came later leaves the files of the games before it as they were.
    bool joins_when_chosen = false;

    bool is_switch() const { return number == nullptr && notation == nullptr; }
    // A switch as `c` holds it: its field; an added one (no field) starts off.
    bool switch_of(const Choices& c) const { return flag && c.*flag; }
};

// The members the game reads and writes, the window apart: its own, then the
// added switches.
const std::vector<ChoiceMember>& choice_members();
// The switches the game knows from now on besides its own, by their members:
// read, written and dropped when bad as its own are (none: its own alone).
// Having no field, each is held as its member of the file (Preferences::file).
void use_added_switch_choices(const std::vector<std::string>& names);

struct Preferences : Choices {
    static constexpr int kVolumeStep = 10;
    // Farther than any desktop of displays reaches.
    static constexpr int kLargestPosition = 1 << 20;

    // Reads `path`. Never stops the game: a missing or damaged file (not a
    // JSON object) leaves the defaults (or, for a damaged one, its last good
    // copy) and one line on stderr. A bad member costs only itself: it is
    // named on stderr, left at its default and dropped, and the rest is taken.
    explicit Preferences(std::string path);

    // Writes the choices. A file that was damaged at start is first kept
    // aside under a new name: what the game could not read, it never
    // overwrites. A failure is reported and returns false, and the choices
    // stay unsaved until a save works.
    bool save();
    // Saves when the last save failed (or a change waits): the game's
    // periodic save and its exit call it with the other files.
    bool save_if_unsaved();

    // Whether `path` holds preferences the game reads whole (an object whose
    // every member it knows is good); throws GameError naming the file
    // otherwise. What the game writes must pass it.
    static void check_file(const std::string& path);

    // A switch's state, and a change of it: its field, or an added switch's member of `file`.
    bool is_on(const ChoiceMember& choice) const;
    void set_on(const ChoiceMember& choice, bool on);

    // The volume the sound output plays at: 0 while the sound is off.
    int output_volume() const { return sound_on ? volume : 0; }
    // A new game's file: every choice at its default.
    static std::string fresh_text();

    std::string path;
    Json file = Json::object();  // the members as read, the game's own updated at each save
    bool damaged = false;        // the file at `path` could not be read as an object of members
    bool unsaved = false;        // a change the disk has not taken yet
    WindowPlacement window_read;  // the window as the file had it

private:
    struct Unread {};
    Preferences(std::string file_path, Unread) : path(std::move(file_path)) {}
    // The choices back at their defaults, with no member kept.
    void reset_choices();
    // Takes the members of the object `j`; returns what was wrong, a line
    // for each bad member (none when nothing).
    std::vector<std::string> take(const Json& j);
    // Takes one member the file holds; returns what was wrong, or "".
    std::string take_member(const ChoiceMember& member, const Json& value);
    std::string take_window(const Json& w);
    // The choices into `file`, in the table's order.
    void put_choices();
};

}  // namespace qc
