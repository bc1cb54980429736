#pragma once
// What keeps the player's saves safe beyond the atomic replace: the last good
// copy of each save file and the way back to it, and the lock that keeps a
// second game out of the folder.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// Reads a save file back as the game's loader does: throws GameError naming
// the file when the loader would refuse it. The layers above supply it.
using LoadCheck = std::function<void(const std::string& path)>;

// Replaces a save file and refreshes its last good copy, but only when `loads`
// accepts what was written: a copy is never replaced by a file the game would
// refuse at its next start. A failure (of the write or of that check) returns
// false and is reported through report_problem, once per failing stretch of
// that file (a full disk fails every save); a failed write leaves the old file.
// `backup` false leaves the last good copy as it is (a file rewritten many
// times a second refreshes its copy now and then, not at every write).
bool save_file(const std::string& path, std::string_view text, const LoadCheck& loads, bool durable = true,
               bool backup = true);
// A save of `path` that failed before save_file could write it (its damaged
// file could not be set aside): told and named by the sign as a failed write
// is, once per failing stretch, until save_file writes it.
void save_failed(const std::string& path, const std::string& message);
// Every file fails anew: the exit's message box lists each failure.
void forget_save_failures();
// The save files whose latest save failed, by path: each until it is saved.
std::vector<std::string> failing_save_paths();

// "data/users/user.json" -> "data/users/user.json.bak".
std::string backup_path(const std::string& path);
// Refreshes the last good copy of `path` with `data`, the bytes just written
// to it. A copy the disk refuses stays as it was (an older good copy);
// returns whether it was written.
bool refresh_backup(const std::string& path, std::string_view data, bool durable);

// The save file a start-up error names (the messages start with the path),
// if it is one of ours.
std::optional<std::string> save_named_by(std::string_view message);

// A message box with buttons: returns the index of the button pressed, or -1
// when no box can be shown (no real display). A seam, so that tests choose.
using Chooser = std::function<int(const std::string& message, const std::vector<std::string>& buttons)>;
int choose(const std::string& message, const std::vector<std::string>& buttons);
void use_chooser(Chooser chooser);  // an empty function restores the message box

inline constexpr const char* kRestoreButton = "Restore the last good copy";
inline constexpr const char* kStartAfreshButton = "Set the damaged file aside and start this file afresh";
inline constexpr const char* kQuitButton = "Quit";

// What a new game holds in a save file (as its seed files ship it), and in a
// few words what that means for the player.
struct FreshSave {
    std::string content;
    std::string meaning;
};

// Offers the way back from a save file that could not be read at start.
struct Recovery {
    // With a display to ask on and a save named by `error`, asks the player:
    // with a usable last good copy, to restore it; without one, to set the
    // damaged file aside and start that file afresh. Either way the damaged
    // file is kept under a new name (never over another file) and the answer
    // returns true: start again. Otherwise touches nothing and returns false.
    // A file is offered once: its replacement failing too ends the offers.
    bool offer(const std::string& error);

    // What the layers above know of the saves, set by the program. Throws the
    // loader's GameError when `copy` would not load as the save `path`; unset,
    // any regular file is taken for a usable copy.
    std::function<void(const std::string& path, const std::string& copy)> check_copy;
    // Mends what a restored copy names but is gone (see the video map);
    // returns what it did, for the player, or "".
    std::function<std::string(const std::string& path)> mend_restored;
    // What a new game holds in the save `path`, for a file without a usable
    // copy; nothing (or unset) when nothing can start it afresh.
    std::function<std::optional<FreshSave>(const std::string& path)> fresh_start;

    std::set<std::string> restored;  // every file restored or started afresh
    std::string kept_as;  // where the last damaged file went
    std::string notice;   // what was mended, for the player once the game runs
    bool quit = false;    // the player saw the error in the box and chose "Quit"
};

// The "<date>-<time>" of the names below, from clock() in local time
// ("20270104-231500").
std::string time_stamp();

// Keeps the damaged `path` under "<path>.damaged-<date>-<time>" (a free
// name) and copies its last good copy into place. Throws GameError.
std::string restore_backup(const std::string& path);
// Keeps the damaged `path` under "<path>.damaged-<date>-<time>" (a free name),
// so that a fresh file can take its place; returns the new name, or "" when
// there was nothing at `path`. Throws GameError.
std::string keep_damaged(const std::string& path);

// Keeps what `source` holds now under "<path>.<tag>-<date>-<time>" (a free
// name, never over another file), `source` itself staying as it is; returns
// the copy's name. Throws GameError naming the file.
std::string keep_copy(const std::string& path, const std::string& tag, const std::string& source);
// The same for what `path` itself holds.
inline std::string keep_copy(const std::string& path, const std::string& tag) { return keep_copy(path, tag, path); }

// An exclusive lock on data/.lock held while the game runs; the kernel drops
// it when the process ends, however it ends. The lock is a plain file of the
// folder: a link, a folder, a special file or one the player cannot open for
// writing or lock keeps nothing out, and is Unusable, with the reason.
class FolderLock {
public:
    enum class State { Held, Busy, NoFolder, Unusable };
    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    State state() const { return state_; }
    // Unusable: what is wrong with data/.lock, for the player, naming it.
    const std::string& problem() const { return problem_; }

private:
    State take();
    State refuse(const std::string& what);
    State refuse_read_only(const std::string& what);  // a folder the lock cannot be made or written in
    int fd_ = -1;
    State state_ = State::NoFolder;
    std::string problem_;
};
inline constexpr const char* kAlreadyRunning =
    "the game is already running in this folder: only one copy may use its saves at a time";

}  // namespace qc
