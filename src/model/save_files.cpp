/*
 * Builds one table with a row for each kind of save file and answers from it what a new game
 * holds, how a file is checked, what the round's end rewrites and which temporaries may go. The
 * table is made on first use and shared by the whole process; adding rows rebuilds it, so pointers
 * to rows taken earlier no longer hold. A write finds its row by path and passes that row's check
 * along with the text. The order of the rows matters, since the round reset walks them from first
 * to last.
 */
#include "model/save_files.h"

#include <algorithm>
#include <map>

#include "form/json_form.h"
#include "model/brands.h"
#include "model/keywords.h"
#include "model/preferences.h"
#include "model/records.h"
#include "model/statistics.h"
#include "model/stocks.h"
#include "model/video_record.h"
#include "platform/paths.h"
#include "platform/files.h"
#include "platform/system.h"

namespace qc {

namespace {

// Sorted here so that the order of kBrands has no effect on the order in which the stocks are
// written.
std::vector<std::string> stock_paths() {
    std::vector<std::string> paths;
    for (const char* brand : kBrands) paths.push_back(stock_history_path(brand));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The readers are called only for the GameError they may throw, so their results are dropped.
std::vector<SaveFile> make_table() {
    const auto videos = [](const std::string& path) { (void)video_map_from_json(read_json_file(path), path); };
    const auto apps = [](const std::string& path) { (void)read_purchased_apps(path); };
    return {
        {.name = kStatsRow,
         .paths = {kUserFile},
         .fresh = "[]",
         .fresh_meaning = "a new game's statistics (quibbets, the bear and golden quibbets start from nothing)",
         .load = [](const std::string& path) { (void)read_stats_file(path); },
         // A short list starts a new game, but as a save or a copy it would bring back no progress.
         .check = check_stats_file,
         .reset = true,
         .reset_in_memory = true,
         .kill_kind = "stats"},
        {.name = kPurchasedRow,
         .paths = {kPurchasedFile},
         .fresh = "[]",
         .fresh_meaning = "an empty list of bought apps",
         .load = apps,
         .check = apps,
         .reset = true,
         .reset_in_memory = true,
         .kill_kind = "stats"},
        // Its pictures are not asked for: a restored map leaves out the videos whose picture is gone.
        {.name = "videos",
         .paths = {kVideosFile},
         .fresh = "{}",
         .fresh_meaning = "an empty list of videos",
         .load = videos,
         .check = videos,
         .reset = true,
         .kill_kind = "video"},
        {.name = "keywords",
         .paths = {kKeywordsFile},
         .fresh = "[\"poop\", \"bear\"]",
         .fresh_meaning = "the first two keywords",
         .load = [](const std::string& path) { (void)read_keywords(path); },
         .check = [](const std::string& path) { (void)read_keywords(path); },
         .reset = false,
         .kill_kind = "keywords"},
        {.name = "stock",
         .paths = stock_paths(),
         .fresh = "[[0], [0]]",
         .fresh_meaning = "a new price history of this stock",
         .load = check_history_file,
         .check = check_history_file,
         .reset = true,
         .kill_kind = "stock"},
        // Never reset: the round's end starts only their round's column again.
        {.name = "records",
         .paths = {kRecordsFile},
         .fresh = "{}",
         .fresh_meaning = "records that start again from nothing",
         .load = [](const std::string& path) { (void)read_records(path); },
         .check = [](const std::string& path) { (void)read_records(path); },
         .reset = false,
         .kill_kind = "records"},
        // The preferences keep their own way back (their defaults, a damaged
        // file kept aside at the next change, a bad member its default): a
        // start never stops for them.
        {.name = "preferences",
         .paths = {kPreferencesFile},
         .fresh = Preferences::fresh_text(),
         .fresh_meaning = "",
         .load = [](const std::string& path) { (void)to_json(Preferences(path).file); },
         .check = Preferences::check_file,
         .reset = false,
         .kill_kind = ""},
    };
}

// "data/records.json" splits into "data" and "records.json". A path without a slash comes back
// whole from both functions, so a row's path must name its folder.
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string name_in_folder(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

namespace {

std::vector<SaveFile>& table() {
    static std::vector<SaveFile> rows = make_table();
    return rows;
}

}  // namespace

const std::vector<SaveFile>& save_files() { return table(); }

// Starts from a newly made table, so a second call replaces the rows added by the first instead of
// piling onto them.
void use_added_save_files(std::vector<SaveFile> rows) {
    table() = make_table();
    for (SaveFile& row : rows) table().push_back(std::move(row));
}

// The path must match a row's text exactly; nothing is normalised.
const SaveFile* save_file_of(std::string_view path) {
    for (const SaveFile& row : save_files())
        if (std::find(row.paths.begin(), row.paths.end(), path) != row.paths.end()) return &row;
    return nullptr;
}

// The first match wins: an added row that reuses the name of one of the game's own is not found
// here, as added rows come last.
const SaveFile* save_file_named(std::string_view name) {
    for (const SaveFile& row : save_files())
        if (row.name == name) return &row;
    return nullptr;
}

std::optional<FreshSave> fresh_save(const std::string& path) {
    const SaveFile* row = save_file_of(path);
    if (!row || row->fresh_meaning.empty()) return std::nullopt;
    return FreshSave{row->fresh, row->fresh_meaning};
}

// An unknown path throws before anything is written, because without a row there is no check for
// the text.
bool write_save(const std::string& path, std::string_view text, bool backup) {
    const SaveFile* row = save_file_of(path);
    if (!row) throw GameError(path + ": not one of the game's save files");
    return save_file(path, text, row->check, true, backup);
}

void remove_stale_save_temporaries() {
    // A save's last good copy ("<name>.bak") is replaced the same way.
    const auto is_save = [](std::string_view target, std::string_view name) {
        // The exact length rules out anything between the name and the ending: "user.json.bak" has
        // 9 + 4 characters and matches, "user.jsonx.bak" has 14 and does not.
        return target == name || (target.size() == name.size() + 4 && target.starts_with(name) && target.ends_with(".bak"));
    };
    // Grouped so that each folder is swept once, against all of its names together.
    std::map<std::string, std::vector<std::string>> by_folder;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) by_folder[folder_of(path)].push_back(name_in_folder(path));
    for (const auto& folder : by_folder) {
        const std::vector<std::string>& names = folder.second;
        remove_stale_temporaries(folder.first, [&names, is_save](std::string_view target) {
            for (const std::string& n : names)
                if (is_save(target, n)) return true;
            return false;
        });
    }
    // Pictures have no row, so they are known by form: a six-character post id and ".png", 10 in
    // all. The length is tested first because substr(6) throws on a shorter name.
    remove_stale_temporaries(kPostsFolder, [](std::string_view target) {
        return target.size() == 10 && target.substr(6) == ".png" && is_post_id(std::string(target.substr(0, 6)));
    });
}

bool reset_save_files(const std::string& stats_list, bool user_backup, bool write_user,
                      const std::function<void(const SaveFile&)>& reset_memory) {
    bool ok = true;
    for (const SaveFile& row : save_files()) {
        if (!row.reset) continue;
        for (const std::string& path : row.paths) {
            const bool user = path == kUserFile;
            if (user && !write_user) continue;
            // The save stands before `&& ok`, so one failure does not skip the files after it. The
            // statistics take `stats_list` because their row's "[]" would fail its own check,
            // which wants the whole list.
            ok = save_file(path, user ? stats_list : row.fresh, row.check, true, !user || user_backup) && ok;
        }
        // Outside the loop over paths, so memory is renewed even when the write was skipped or
        // failed.
        if (row.reset_in_memory && reset_memory) reset_memory(row);
    }
    return ok;
}

}  // namespace qc
