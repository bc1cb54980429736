#pragma once
// The set of save files, in one table: what each holds in a new game, how the
// game reads it, whether the round's end resets it. The start's sweep of
// temporaries, the round reset, the way back from a damaged file, the fuzz
// targets and their seeds and the kill campaign all read this table: a new
// save file is one row here plus the code that writes it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/saves.h"

namespace qc {

struct SaveFile {
    // A short name: the fuzz target (fuzz_<name>) and its seed folder
    // (fuzz/corpus/<name>/) go by it.
    std::string name;
    // The files of the row: one, or one per stock (alphabetical, the order
    // the round reset writes them).
    std::vector<std::string> paths;
    // What a new game holds: the seed file's content.
    std::string fresh;
    // A new game's content for the player, in a few words ("an empty list of
    // videos"); empty when a damaged file never stops a start (the
    // preferences' defaults stand in), so nothing is offered afresh.
    std::string fresh_meaning;
    // How the start reads the file: throws GameError naming it.
    LoadCheck load;
    // A file the game wrote, or a last good copy, as the game must read it
    // again (stricter than `load` for the statistics: a short list is not a
    // save the game writes). Every write of the file is checked with it.
    LoadCheck check;
    // The round's end writes `fresh` in its place (the statistics: the new
    // round's list).
    bool reset = false;
    // The round's end resets what the game holds of the file in memory too
    // (the statistics, the list of apps bought this round); the others' live
    // state (the videos, the stocks) carries over into the next round and is
    // written back at its next save.
    bool reset_in_memory = false;
    // The kill campaign's kind of save that writes this file: "stats",
    // "video", "keywords", "stock" have their own loops; any other name runs
    // the exit save over and over. Empty: the campaign leaves the file out.
    std::string kill_kind;
    // The loader has a fuzz target and seeds.
    bool fuzzed = true;
};

// Every save file of the game, in the order the round reset writes them.
const std::vector<SaveFile>& save_files();
// The rows the table holds from now on after the game's own (an added app's
// file), read by all that reads it (none: the game's own alone).
void use_added_save_files(std::vector<SaveFile> rows);
// The row that holds `path`, or none.
const SaveFile* save_file_of(std::string_view path);
// The row named `name` (a fuzz target's), or none.
const SaveFile* save_file_named(std::string_view name);

// What a new game holds in the save file `path` (as its seed files ship it),
// and what that means for the player; nothing for a file that is not one of
// the game's saves, or one with nothing to start afresh.
std::optional<FreshSave> fresh_save(const std::string& path);

// Writes `text` as the save file `path` (a row's), checked with its row's
// reader. `backup` false leaves its last good copy as it is.
bool write_save(const std::string& path, std::string_view text, bool backup = true);

// Removes the temporary files of saves that a kill interrupted: of every
// file of the table, its last good copy, and the videos' pictures.
void remove_stale_save_temporaries();

// The rows whose state in memory the round's reset renews, by name.
inline constexpr const char* kStatsRow = "user";
inline constexpr const char* kPurchasedRow = "purchased_apps";

// The round reset: every row that resets gets its new game's content, the
// statistics `stats_list`, and `reset_memory` is called for each that resets
// in memory too, written or not. Returns whether every file was written.
// `user_backup` false leaves the statistics' last good copy as it is;
// `write_user` false leaves the statistics file itself as it is.
bool reset_save_files(const std::string& stats_list, bool user_backup = true, bool write_user = true,
                      const std::function<void(const SaveFile&)>& reset_memory = {});

}  // namespace qc
