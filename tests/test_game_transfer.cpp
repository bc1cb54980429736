// Export and import of the whole game: one file holding every save, taken
// back by a file dropped on the window (or the Import button), refused whole
// when anything in it is wrong, and never leaving a mix of two games.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "form/json_form.h"
#include "game_fixture.h"
#include "model/game_transfer.h"
#include "model/save_files.h"
#include "model/video_record.h"
#include "places.h"
#include "platform/files.h"
#include "platform/system.h"
#include "screens/apps.h"
#include "screens/apps/dozize_app.h"
#include "screens/settings_screen.h"
#include "screens/transfer_row.h"

namespace qc::test {
namespace {

namespace fs = std::filesystem;

// Every file under data/ (last good copies too), by path: what an import must
// leave as it was when it refuses.
std::map<std::string, std::string> data_files() {
    // A map keyed by path makes two snapshots comparable with ==: a file added, removed or changed
    // in a single byte shows up as a difference. Folders are not recorded, so a test that puts a
    // folder in a file's place has to check that separately. The lock file is left out because it
    // is no part of a game.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(kDataFolder))
        if (e.is_regular_file() && e.path().filename() != ".lock") out[e.path().string()] = read_file(e.path().string());
    return out;
}

// The save files of the table alone, by path.
std::map<std::string, std::string> save_bytes() {
    // One row of the table can stand for several files, hence the inner loop over its paths. The
    // last good copies are not in here, which is why tests of a refusal compare data_files()
    // instead.
    std::map<std::string, std::string> out;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) out[path] = read_file(path);
    return out;
}

// The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
// caller goes on. Binary mode keeps them unchanged, which pictures need. This writes straight
// through the standard library, so the renames counted by OneRenameFails do not include it.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// SDL leaves the receiver of a drop event to free its file name with SDL_free, so the name must
// come from SDL's own allocator and not point into the caller's string. Pushing only queues the
// event; the import happens in the run_pass that follows. SDL_PushEvent gives 1 when the event was
// queued, 0 when a filter dropped it and a negative number on an error.
void push_drop(SDL_Window* window, const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    e.drop.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// A game file holding `files` by name, the rest of the table left out.
std::string game_file(const Json& files, const Json& format = kGameFileFormat, const Json& version = kGameFileVersion) {
    // The format and version are taken as Json, not as text and number, so a test can put any
    // value there. There is no "pictures" member; tests that need one parse this text again and
    // add it.
    Json out = Json::object();
    out["format"] = format;
    out["version"] = version;
    out["files"] = files;
    return to_json(out);
}

// Shared steps for driving the transfer row the way a player does: real events pushed at the
// window, then one pass of the game to handle them. The tests then read the row's note, the files
// on disk and the progress in memory.
class TransferTest : public GameFixture {
protected:
    // Looked up through m.game at every call, because a finished import builds the game again. A
    // reference to the settings or the row kept from before the import would point into the old
    // game.
    SettingsScreen& settings() { return *m.game->apps->settings_screen; }
    TransferRow& row() { return *settings().transfer; }

    // The settings open at the row's page, as the player finds it.
    void open_row() {
        // The order matters: the page can be turned only to where the row sits in these settings,
        // and the pass at the end lays the page out so that click() can find its buttons.
        open_in_pane(*m.game, settings());
        settings().turn_page(settings().page_of(row()));
        run_pass(m);
    }
    // The point is worked out from the area's name at the time of the click, so the area must
    // already be on the screen from an earlier pass.
    void click(const char* area) {
        push_click(m.window, point_of(m, area));
        run_pass(m);
    }
    // Some progress of this game: quibbets clicked, saved.
    void play(int clicks) {
        // Clicks add to what the game already has: play(7) and later play(30) leave 37. Saving at
        // the end puts memory and files in step, so a snapshot of either describes the same game.
        for (int k = 0; k < clicks; ++k) m.progress.click_quibbet();
        ASSERT_TRUE(m.save_progress());
    }
    // Gives the bare name, relative to the game folder the test runs in, or an empty text when
    // there is no export. Folder order is unspecified, so the result is definite only while a
    // single export exists.
    std::string exported() {
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename().string().starts_with(kExportPrefix)) return e.path().filename().string();
        return "";
    }
};

// The whole round trip: 7 quibbets are exported, 30 more are clicked, and the import must bring
// back the 7 on disk and in memory alike.
TEST_F(TransferTest, ExportThenImportBringsBackEveryFileAndTheGameInMemory) {
    play(7);
    open_row();
    click("export game");
    const std::string file = exported();
    ASSERT_FALSE(file.empty()) << row().told;
    EXPECT_FALSE(row().told_problem) << row().told;
    EXPECT_NE(row().told.find(fs::current_path().string() + "/" + file), std::string::npos)
        << "the note names where it went: " << row().told;
    // Taken after the export, so anything the export itself might have saved is part of what the
    // import is measured against.
    const std::map<std::string, std::string> at_export = save_bytes();
    const Json list_at_export = m.progress.current_list();

    // Without a change here the later comparisons would hold even if the import did nothing, so
    // the test first asserts that the files really differ from the export.
    play(30);
    ASSERT_NE(save_bytes(), at_export);
    // The number is the index of the button the seam presses when the game asks: 0 is "Replace my
    // game", 1 is "Keep my game". It also records each question, so a test can count them.
    ChooserSeam replace(0);
    push_drop(m.window, file);
    run_pass(m);
    EXPECT_EQ(replace.asked.size(), 1U) << "a game in progress is replaced only when the player says so";
    EXPECT_EQ(save_bytes(), at_export) << "every file as it was exported, byte for byte";
    EXPECT_EQ(m.progress.current_list(), list_at_export) << "the game in memory built again from them";
    EXPECT_EQ(m.game->pane(), &settings()) << "back on the settings, saying so";
    EXPECT_EQ(row().told, "Imported " + file);
}

// A player drops the file wherever they are: the settings open to ask and say what came of it.
TEST_F(TransferTest, AFileDroppedWhereverThePlayerIsImportsOnTheSettings) {
    open_row();
    click("export game");
    const std::string file = exported();
    ASSERT_FALSE(file.empty()) << row().told;
    const std::map<std::string, std::string> at_export = save_bytes();
    // A starting place for the drop: the name labels a failure, and go takes the player there from
    // wherever the last round ended.
    struct Where {
        const char* name;
        std::function<void()> go;
    };
    const Where places[] = {
        {"the menu", [&] { close_pane(*m.game); }},
        {"the statistics", [&] { click("statistics"); }},
    };
    // The export was made before any click, so each round runs from 0 to 4 quibbets and back to 0
    // by the import. The clicks are needed every time: they make the question appear and the files
    // differ. The seam is new in each round, so one question is the right count in both.
    for (const Where& where : places) {
        SCOPED_TRACE(where.name);
        play(4);
        where.go();
        run_pass(m);
        // Guards the point of the test: if the move had failed, the settings would be open already
        // and the check after the drop would prove nothing.
        ASSERT_NE(m.game->pane(), &settings());
        ChooserSeam replace(0);
        push_drop(m.window, file);
        run_pass(m);
        EXPECT_EQ(replace.asked.size(), 1U);
        EXPECT_EQ(m.game->pane(), &settings());
        EXPECT_EQ(row().told, "Imported " + file);
        EXPECT_EQ(save_bytes(), at_export);
    }
}

// First the button with no export to find, which must explain itself, then with two exports, of
// which it must take the newer.
TEST_F(TransferTest, TheImportButtonTakesTheNewestExportOrSaysHow) {
    open_row();
    click("import game");
    EXPECT_EQ(row().told, "Import takes the newest export in the game folder, or drop one on the window");
    play(3);
    // The state the newer export will hold. That export is written before the next five clicks, so
    // it has 3 quibbets while the game goes on to 8. Ending at 3 shows which file was taken: the
    // older one would give a new game, and no import would leave 8.
    const Json three = m.progress.current_list();
    const std::string older = game_file(Json::object());  // a new game's
    write_text(std::string(kExportPrefix) + "20270101-000000.json", older);
    write_text(std::string(kExportPrefix) + "20270102-000000.json",
               game_file(Json{{kUserFile, read_file(kUserFile)}}));
    play(5);
    ChooserSeam replace(0);
    click("import game");
    EXPECT_EQ(row().told, std::string("Imported ") + kExportPrefix + "20270102-000000.json") << row().told;
    EXPECT_EQ(m.progress.current_list(), three);
}

// One broken game file: a label for the failure trace, the full text of the file, and a piece of
// the note the player must be shown.
struct Refused {
    const char* what;
    std::string content;
    const char* says;
};

// Spaces are allowed around JSON values, so padding with them makes a text too large without
// making it malformed. The size is then the only reason to refuse it.
std::string huge(size_t bytes) { return std::string(bytes, ' '); }

// One case for each way the file can be wrong, from the outer text inwards: the JSON itself, the
// format and version, the names, then the contents of the members.
std::vector<Refused> refused_files() {
    // Content the import accepts for the user file, so in the rows that use it under a wrong name
    // the name is the only thing at fault.
    const std::string stats = "[]";
    // Rows written as raw text hold what a Json value cannot, such as a name given twice or a
    // number too big to store. The version 18446744073709551617 is 2^64 + 1, which would wrap to
    // the valid version 1 if it were squeezed into 64 bits. 1e999 is beyond a double, so the
    // parser already refuses it.
    return {
        {"not JSON", "quibbets: lots", "not a Quibbet Clicker game file (not JSON)"},
        {"empty", "", "is empty"},
        {"a list", "[1, 2]", "not a JSON object"},
        {"another format", game_file(Json::object(), "Other game"), "its \"format\" is not"},
        {"no format", R"({"version": 1, "files": {}})", "has no \"format\""},
        {"another version", game_file(Json::object(), kGameFileFormat, kGameFileVersion + 1), "another version"},
        {"a version before the first", game_file(Json::object(), kGameFileFormat, 0), "another version"},
        {"a huge version", R"({"format": "Quibbet Clicker game", "version": 1e999, "files": {}})", "not JSON"},
        {"a version past a whole number", R"({"format": "Quibbet Clicker game", "version": 18446744073709551617, "files": {}})",
         "another version"},
        {"files not an object", game_file(Json::array()), "\"files\" as something other than an object"},
        {"an unknown name", game_file(Json{{"data/secret.json", "{}"}}), "\"data/secret.json\", which is not one of"},
        {"a name out of the folder", game_file(Json{{"data/../data/users/user.json", stats}}),
         "\"data/../data/users/user.json\", which is not one of"},
        {"an absolute name", game_file(Json{{"/tmp/user.json", stats}}), "\"/tmp/user.json\", which is not one of"},
        {"a name twice", R"({"format": "Quibbet Clicker game", "version": 1, "files": {"data/videos.json": "{}", "data/videos.json": "{}"}})",
         "holds data/videos.json twice"},
        {"a file as a number", game_file(Json{{kVideosFile, 5}}), "holds data/videos.json as something other"},
        {"nested too deep", game_file(Json{{kVideosFile, Json{{"a", "b"}}}}), "nests too deep"},
        {"a member its loader refuses", game_file(Json{{stock_history_path("poopsi"), "[[0]"}}),
         "its data/stocks/poopsi.json: is not valid JSON"},
        {"a member with a huge number", game_file(Json{{kUserFile, "[1e400]"}}), "its data/users/user.json"},
        {"a member over a save's bound", game_file(Json{{kVideosFile, huge(static_cast<size_t>(kDataFileLimit) + 1)}}),
         "larger than any save"},
        {"a file over the bound", game_file(Json{{kVideosFile, "{}"}}) + huge(static_cast<size_t>(kGameFileLimit)),
         "larger"},
    };
}

// All cases run in one game, so a refusal that left something behind would also disturb the rounds
// after it.
TEST_F(TransferTest, EachRefusedFileLeavesEveryFileAndTheGameAsTheyWereAndSaysWhy) {
    play(4);
    open_row();
    // Set to say yes on purpose: if a broken file got as far as the question, the import would go
    // ahead and the comparisons would show it, as would the count after the loop.
    ChooserSeam replace(0);
    // An absolute path, because the note must open with the path exactly as it was dropped. The
    // file lies beside data/ and so is not in the snapshots.
    const std::string source = (fs::current_path() / "incoming.json").string();
    for (const Refused& c : refused_files()) {
        SCOPED_TRACE(c.what);
        write_text(source, c.content);
        // Taken afresh in each round, after the broken file is written and before it is dropped,
        // so only what the drop does can make a difference.
        const std::map<std::string, std::string> before = data_files();
        const Json list_before = m.progress.current_list();
        Game* const game_before = m.game.get();
        push_drop(m.window, source);
        run_pass(m);
        EXPECT_EQ(data_files(), before);
        EXPECT_EQ(m.progress.current_list(), list_before);
        EXPECT_EQ(m.game.get(), game_before) << "the game is not built again";
        EXPECT_TRUE(row().told_problem);
        EXPECT_TRUE(row().told.starts_with(source + ": ")) << row().told;
        EXPECT_NE(row().told.find(c.says), std::string::npos) << row().told;
        EXPECT_TRUE(row().told.ends_with("nothing was imported")) << row().told;
    }
    EXPECT_TRUE(replace.asked.empty()) << "refused before anything is asked";
}

// The file is a valid one that would reset everything, so the 4 quibbets survive only because of
// the answer.
TEST_F(TransferTest, DecliningTheQuestionChangesNothing) {
    play(4);
    open_row();
    write_text("incoming.json", game_file(Json::object()));
    const std::map<std::string, std::string> before = data_files();
    // Button 1 is "Keep my game".
    ChooserSeam keep(1);
    push_drop(m.window, "incoming.json");
    run_pass(m);
    ASSERT_EQ(keep.asked.size(), 1U);
    EXPECT_NE(keep.asked[0].find("incoming.json"), std::string::npos) << keep.asked[0];
    EXPECT_EQ(keep.buttons, (std::vector<std::string>{"Replace my game", "Keep my game"}));
    EXPECT_EQ(data_files(), before);
    EXPECT_EQ(m.progress.quibbets, Num(4));
    EXPECT_EQ(row().told, "Not imported: you kept your game");
}

// No quibbet has been clicked, so there is no progress to lose and the question is skipped. The
// game file names the user file alone; the other saves must come out as a new game's and not stay
// as they were.
TEST_F(TransferTest, ANewGameIsReplacedWithoutAQuestionAndMissingFilesStartAfresh) {
    open_row();
    write_text("incoming.json", game_file(Json{{kUserFile, "[]"}}));
    // Makes the keywords on disk differ from a fresh file, so the last check can tell a file
    // written anew from one left untouched.
    write_save(kKeywordsFile, "[\"cake\", \"honey\"]");
    ChooserSeam replace(0);
    push_drop(m.window, "incoming.json");
    run_pass(m);
    EXPECT_TRUE(replace.asked.empty());
    EXPECT_EQ(read_file(kKeywordsFile), save_file_of(kKeywordsFile)->fresh) << "a file it leaves out is a new game's";
}

// The atomic replace's `fails`-th rename fails; the others go through.
struct OneRenameFails final : FileOps {
    // The count takes in every rename, those of the putting back too, so a test can work out from
    // the total how far the import got. Since just one fails, the putting back that follows goes
    // through.
    int fails = 3, renames = 0;
    int rename(const char* from, const char* to) override {
        if (++renames == fails) {
            // Sets errno and returns -1 as the system call does, so the caller meets an ordinary
            // disk error.
            errno = EIO;
            return -1;
        }
        return FileOps::rename(from, to);
    }
};

// Installs the replacement for one scope and takes it out again on every way out, an early return
// included. Otherwise the game would keep a pointer to a OneRenameFails that is gone.
struct UseOps {
    explicit UseOps(FileOps* ops) { use_file_ops(ops); }
    ~UseOps() { use_file_ops(nullptr); }
};

// Every save is replaced by its fresh text, so the files already written when the third rename
// fails would show as lost progress unless they are put back.
TEST_F(TransferTest, AWriteFailingPartWayPutsBackWhatWasWritten) {
    play(6);
    open_row();
    Json files = Json::object();
    for (const SaveFile& r : save_files())
        for (const std::string& path : r.paths) files[path] = r.fresh;
    write_text("incoming.json", game_file(files));
    const std::map<std::string, std::string> before = data_files();
    ChooserSeam replace(0);
    // With the third rename failing, renames 1 and 2 write files, 3 fails, and 4 and 5 restore the
    // first two, which makes 5.
    OneRenameFails ops;
    {
        const UseOps use(&ops);
        push_drop(m.window, "incoming.json");
        run_pass(m);
    }
    EXPECT_EQ(ops.renames, 5) << "two written, the third failed, the two put back";
    EXPECT_EQ(data_files(), before);
    EXPECT_EQ(m.progress.quibbets, Num(6));
    EXPECT_TRUE(row().told_problem);
    EXPECT_NE(row().told.find("every file is as it was"), std::string::npos) << row().told;
}

// The game file leaves the records out, yet the import still has to read them: a missing file is
// started afresh, and what was there must be known before it can be put back. A folder in the
// file's place cannot be read, so the import must stop.
TEST_F(TransferTest, AFileTheGameCannotReadNowIsNeverReplaced) {
    play(2);
    open_row();
    write_text("incoming.json", game_file(Json::object()));
    fs::remove(kRecordsFile);
    fs::create_directory(kRecordsFile);
    // The snapshot holds regular files only and so does not list the folder, hence the separate
    // check that it is still there.
    const std::map<std::string, std::string> before = data_files();
    ChooserSeam replace(0);
    push_drop(m.window, "incoming.json");
    run_pass(m);
    EXPECT_EQ(data_files(), before);
    EXPECT_TRUE(fs::is_directory(kRecordsFile));
    EXPECT_NE(row().told.find("data/records.json: is a folder"), std::string::npos) << row().told;
    fs::remove(kRecordsFile);
}

// ---- the videos' pictures ----

// A PNG of `width` x `height` in one colour, as bytes.
std::string png_bytes(int width, int height, Uint8 red, Uint8 green = 120, Uint8 blue = 40) {
    // The picture goes through a real file because that is how SDL_image writes it, and the file
    // is removed again at once. Different colours give different bytes, so a test can tell whose
    // picture it has. The check on saving is an EXPECT, since an ASSERT cannot be used in a
    // function that returns a value.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, red, green, blue));
    const int saved = IMG_SavePNG(s, "drawn.png");
    SDL_FreeSurface(s);
    EXPECT_EQ(saved, 0) << IMG_GetError();
    std::string bytes = read_file("drawn.png", kPictureFileLimit);
    fs::remove("drawn.png");
    return bytes;
}

// Written out here so that the tests do not lean on the game's own encoder to check its decoder.
// Empty input gives empty text.
std::string base64(std::string_view bytes) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t k = 0; k < bytes.size(); k += 3) {
        unsigned long group = 0;
        // Three bytes make one 24-bit group, with zeros where the input has run out. The cast
        // keeps bytes above 127 from turning negative and spoiling the bits before them.
        for (size_t j = 0; j < 3; ++j) group = group << 8 | (k + j < bytes.size() ? static_cast<unsigned char>(bytes[k + j]) : 0U);
        // The group is cut into four 6-bit digits, and those past the input become padding. With
        // one byte left k + j <= size holds for j = 0 and 1, so "M" gives "TQ=="; with two left
        // there are three digits and one "=".
        for (size_t j = 0; j < 4; ++j) out += k + j <= bytes.size() ? kAlphabet[group >> (18 - 6 * j) & 63] : '=';
    }
    return out;
}

// data/videos.json's text holding a video of each post id.
std::string videos_text(const std::vector<std::string>& ids) {
    // Videos stay in the order of the ids. Only the ids and the paths made from them differ; the
    // other values are the same for each video and just need to be ones the loader accepts.
    VideoMap map;
    for (const std::string& id : ids) {
        VideoRecord r;
        r.save_path = post_picture_path(id);
        r.points = 6;
        r.range = {0, 6, 6, 12};
        r.brand = "poopsi";
        r.posted = clock().now();  // posted just now: living
        map.emplace_back(id, r);
    }
    return to_json(video_map_to_json(map));
}

// Every picture of images/posts, by path.
std::map<std::string, std::string> pictures_now() {
    // Reads with the larger bound for pictures. Listing a folder that does not exist throws, so
    // calling this after an import also shows that the folder is there.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(kPostsFolder))
        if (e.is_regular_file()) out[e.path().string()] = read_file(e.path().string(), kPictureFileLimit);
    return out;
}

// Works on the files directly, with no game running: gather and write out the text in one folder,
// then read and write it back in another.
TEST_F(TransferTest, ExportThenImportIntoAFreshFolderBringsBackEachVideosPictureByteForByte) {
    struct Video {
        const char* id;
        Uint8 red;  // the colour nothing but the picture records
        bool drawn;
    };
    // Four videos, of which 999999 has no picture. The export must then carry three pictures, and
    // the missing one must not stop it. The ids with leading zeros would be changed if they were
    // ever handled as numbers.
    const Video videos[] = {{"000001", 10, true}, {"004242", 200, true}, {"999999", 90, false}, {"120000", 255, true}};
    std::vector<std::string> ids;
    std::map<std::string, std::string> drawn;
    for (const Video& v : videos) {
        ids.push_back(v.id);
        if (!v.drawn) continue;
        drawn[post_picture_path(v.id)] = png_bytes(kPostPictureSide, kPostPictureSide, v.red);
        write_text(post_picture_path(v.id), drawn[post_picture_path(v.id)]);
    }
    write_text(kVideosFile, videos_text(ids));
    // The text is held in memory, so it outlives the move to the new folder below.
    const std::string text = game_file_text(gather_game_files());
    const Json file = Json::parse(text);
    ASSERT_TRUE(file.contains("pictures")) << text.substr(0, 200);
    EXPECT_EQ(file["pictures"].size(), drawn.size()) << "only the pictures there are";

    // From here on the relative paths mean this new folder, so whatever is found in it later came
    // from the import.
    GameDir fresh;
    // As in the browser, whose folder has none until the first picture.
    fs::remove(kPostsFolder);
    write_text("incoming.json", text);
    // Reading checks the whole file before writing starts. Writing has to create the pictures'
    // folder, which was just removed.
    write_game_files(read_game_file("incoming.json"), "incoming.json");
    EXPECT_EQ(pictures_now(), drawn);
    EXPECT_EQ(read_file(kVideosFile), videos_text(ids));
}

// Passes version 1 outright, since game_file would otherwise put in the current one. A file with
// no "pictures" member must be accepted and leave the pictures folder alone.
TEST_F(TransferTest, AVersionOneFileWithoutPicturesImportsAsBefore) {
    open_row();
    const std::string keywords = "[\"cake\", \"honey\"]";
    write_text("old.json", game_file(Json{{kKeywordsFile, keywords}, {kVideosFile, "{}"}}, kGameFileFormat, 1));
    const std::map<std::string, std::string> pictures = pictures_now();
    ChooserSeam replace(0);
    push_drop(m.window, "old.json");
    run_pass(m);
    EXPECT_EQ(row().told, "Imported old.json");
    EXPECT_EQ(read_file(kKeywordsFile), keywords);
    EXPECT_EQ(pictures_now(), pictures);
}

// Like Refused, but only the "pictures" member varies; it is a Json so that a case can also give
// it the wrong type.
struct RefusedPictures {
    const char* what;
    Json pictures;
    const char* says;
};

std::vector<RefusedPictures> refused_pictures() {
    const std::string good = base64(png_bytes(kPostPictureSide, kPostPictureSide, 7));
    const std::string png = png_bytes(kPostPictureSide, kPostPictureSide, 8);
    // Half of a real PNG still begins with the PNG signature, so it passes the first look and
    // fails only when it is decoded.
    const auto cut = base64(png.substr(0, png.size() / 2));
    // The length of the largest allowed picture in base64, rounded up to whole groups, plus one
    // group more. With a bound of 10 bytes that is 12 / 3 * 4 + 4 = 20 characters, which decode to
    // 15 bytes. The length is a multiple of 4 and the letters are valid, so only the size is
    // wrong.
    const size_t over = static_cast<size_t>((kPostPictureLimit + 2) / 3 * 4) + 4;
    // The videos in the test's file are 000007 and 000008, so 000009 is a proper post id that
    // fails for want of a video. The row with a good picture before a bad one shows that nothing
    // is written until all of them have been checked.
    return {
        {"not base64", Json{{"000007", "iVBORw0K*Ggo="}}, "picture of video 000007 as something other than base64"},
        {"padding inside", Json{{"000007", "iV==BORw"}}, "as something other than base64"},
        {"not whole groups", Json{{"000007", good.substr(1)}}, "as something other than base64"},
        {"not a PNG", Json{{"000007", base64("GIF89a, a picture of another kind")}}, "picture of video 000007 is not a PNG"},
        {"a PNG cut short", Json{{"000007", cut}}, "picture of video 000007 cannot be read as a picture"},
        {"too narrow", Json{{"000007", base64(png_bytes(400, kPostPictureSide, 9))}},
         "picture of video 000007 is a picture of 400 x 500 pixels, not 500 x 500"},
        {"too large", Json{{"000007", base64(png_bytes(kPostPictureSide, 501, 9))}}, "500 x 501 pixels"},
        {"over the bound", Json{{"000007", std::string(over, 'A')}}, "larger than any picture the game makes"},
        {"a good one, then a bad one", Json{{"000007", good}, {"000008", base64("not a picture")}},
         "picture of video 000008 is not a PNG"},
        {"not among the videos", Json{{"000009", good}}, "a picture for video 000009, which is not one of its videos"},
        {"five digits", Json{{"00007", good}}, "a picture for \"00007\", which is not a post id"},
        {"seven digits", Json{{"0000070", good}}, "which is not a post id"},
        {"a path", Json{{"../../data/videos", good}}, "a picture for \"../../data/videos\", which is not a post id"},
        {"a picture as a number", Json{{"000007", 5}}, "picture of video 000007 as something other than a text"},
        {"pictures not an object", Json::array({good}), "its \"pictures\" as something other than an object"},
    };
}

TEST_F(TransferTest, EachRefusedPictureLeavesEveryFileAsItWasAndNamesTheVideo) {
    // This game's own video and picture, which a refused import must keep.
    write_text(post_picture_path("000007"), png_bytes(kPostPictureSide, kPostPictureSide, 1));
    // The saved map lists the video, so the picture written above belongs to this game and is not
    // a stray.
    write_save(kVideosFile, videos_text({"000007"}));
    play(4);
    open_row();
    ChooserSeam replace(0);
    for (const RefusedPictures& c : refused_pictures()) {
        SCOPED_TRACE(c.what);
        // The valid part of the file is the same for every case: a map listing both videos. A
        // refusal can then come only from the pictures added to it.
        Json file = Json::parse(game_file(Json{{kVideosFile, videos_text({"000007", "000008"})}}));
        file["pictures"] = c.pictures;
        write_text("incoming.json", to_json(file));
        const std::map<std::string, std::string> before = data_files(), pictures = pictures_now();
        push_drop(m.window, "incoming.json");
        run_pass(m);
        EXPECT_EQ(data_files(), before);
        EXPECT_EQ(pictures_now(), pictures);
        EXPECT_TRUE(row().told_problem);
        EXPECT_TRUE(row().told.starts_with("incoming.json: ")) << row().told;
        EXPECT_NE(row().told.find(c.says), std::string::npos) << row().told;
        EXPECT_TRUE(row().told.ends_with("nothing was imported")) << row().told;
    }
    // Names given twice, which the parser alone would keep once.
    const std::string head = R"({"format": "Quibbet Clicker game", "version": 2, "files": {"data/videos.json": )" +
                             Json(videos_text({"000007", "000008"})).dump() + "}, ";
    // Each tail closes the object that the head leaves open after its "files". The videos text
    // inside the head is dumped as a JSON string, since a member holds its file as text and not as
    // nested JSON.
    const std::pair<std::string, const char*> twice[] = {
        {R"("pictures": {"000007": "", "000007": ""}})", "holds the picture of video 000007 twice"},
        {R"("pictures": {"000007": ""}, "pictures": {"000008": ""}})", "holds its \"pictures\" twice"},
    };
    for (const auto& [tail, says] : twice) {
        SCOPED_TRACE(tail);
        write_text("incoming.json", head + tail);
        const std::map<std::string, std::string> before = data_files(), pictures = pictures_now();
        push_drop(m.window, "incoming.json");
        run_pass(m);
        EXPECT_EQ(data_files(), before);
        EXPECT_EQ(pictures_now(), pictures);
        EXPECT_NE(row().told.find(says), std::string::npos) << row().told;
    }
    EXPECT_TRUE(replace.asked.empty()) << "refused before anything is asked";
}

// The failure comes as late as it can, on the last picture, when all the saves have been replaced
// already. Both kinds of file must go back.
TEST_F(TransferTest, APictureWriteFailingPutsBackTheSavesAndThePictures) {
    const std::string mine = png_bytes(kPostPictureSide, kPostPictureSide, 1);
    write_text(post_picture_path("000007"), mine);
    write_save(kVideosFile, videos_text({"000007"}));
    play(6);
    open_row();
    Json files = Json::object();
    // Counts paths and not rows, because each path costs one rename.
    int saves = 0;
    for (const SaveFile& r : save_files())
        for (const std::string& path : r.paths) {
            // The map must list both videos, or their pictures would be refused before anything
            // was written.
            files[path] = path == kVideosFile ? videos_text({"000005", "000007"}) : r.fresh;
            ++saves;
        }
    Json file = Json::parse(game_file(files));
    // The new video's picture is written first, the one replacing this game's next.
    file["pictures"] = Json{{"000005", base64(png_bytes(kPostPictureSide, kPostPictureSide, 50))},
                            {"000007", base64(png_bytes(kPostPictureSide, kPostPictureSide, 60))}};
    write_text("incoming.json", to_json(file));
    const std::map<std::string, std::string> before = data_files(), pictures = pictures_now();
    ChooserSeam replace(0);
    OneRenameFails ops;
    // The saves take the first renames, picture 000005 the next one, and the replacement of 000007
    // is the one that fails. With 10 saves that is rename 12.
    ops.fails = saves + 2;
    {
        const UseOps use(&ops);
        push_drop(m.window, "incoming.json");
        run_pass(m);
    }
    // Putting back takes one more rename for each save: with 10 saves, 12 + 10 = 22. Picture
    // 000005 had no earlier version, so it is deleted and adds no rename.
    EXPECT_EQ(ops.renames, 2 * saves + 2) << "every save and one picture written, all put back";
    EXPECT_EQ(data_files(), before);
    EXPECT_EQ(pictures_now(), pictures) << "this game's picture as it was, the new one gone";
    EXPECT_EQ(m.progress.quibbets, Num(6));
    EXPECT_NE(row().told.find("every file is as it was"), std::string::npos) << row().told;
}

TEST_F(TransferTest, TheReplacedGamesPicturesStayWhileItsLastGoodCopyListsThem) {
    // The game replaced: video 000007, its picture, its map's last good copy listing it.
    const std::string old_picture = png_bytes(kPostPictureSide, kPostPictureSide, 1);
    write_text(post_picture_path("000007"), old_picture);
    write_save(kVideosFile, videos_text({"000007"}));
    // Saved a second time so that the last good copy lists the video as well as the map itself.
    // The copy is what must protect the old picture after the import.
    write_save(kVideosFile, videos_text({"000007"}));
    // The files were written without the running game knowing, so it is built again to load the
    // map. The check below makes sure it really has the video.
    m.rebuild_from_folder("");
    run_pass(m);
    ASSERT_EQ(m.game->apps->channel->videos.posted.size(), 1U);
    const std::string new_picture = png_bytes(kPostPictureSide, kPostPictureSide, 2);
    Json file = Json::parse(game_file(Json{{kVideosFile, videos_text({"000005"})}}));
    file["pictures"] = Json{{"000005", base64(new_picture)}};
    write_text("incoming.json", to_json(file));
    // Opened only now, since the rebuild above made a new game with its own settings.
    open_row();
    ChooserSeam replace(0);
    push_drop(m.window, "incoming.json");
    run_pass(m);
    ASSERT_EQ(row().told, "Imported incoming.json");
    const std::map<std::string, std::string> both = {{post_picture_path("000005"), new_picture},
                                                     {post_picture_path("000007"), old_picture}};
    EXPECT_EQ(pictures_now(), both) << "the old game may still be restored from its copy";
    // The game in memory knows the imported video alone, though the old video's picture is still
    // on disk.
    ASSERT_EQ(m.game->apps->channel->videos.posted.size(), 1U);
    EXPECT_EQ(m.game->apps->channel->videos.posted[0].first, "000005");
    // A save refreshes the copy with the imported map; the next start sweeps the old picture.
    ASSERT_TRUE(m.save_progress());
    // Stands in for the next start. After the save neither the map nor its copy lists 000007, so
    // nothing needs that picture any more.
    m.rebuild_from_folder("");
    run_pass(m);
    EXPECT_EQ(pictures_now(), (std::map<std::string, std::string>{{post_picture_path("000005"), new_picture}}));
}

// Takes its own copy to strip, so the caller's text stays whole for messages and measuring.
std::string without_spaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Uses no fixture, so it sets up the seams and the game folder itself, and in that order before
// the game that runs on them.
TEST(FitLines, EveryLineFitsAndTogetherTheyAreTheText) {
    Seams seams;
    GameDir dir;
    Main m;
    TransferRow& row = *m.game->apps->settings_screen->transfer;
    // The note's real text box does the measuring, so the widths are those of the font the player
    // sees.
    const TextBox& box = *row.note.front();
    constexpr int kRoom = 300;
    struct Case {
        const char* what;
        std::string text;
    };
    // The last two cases have stretches without spaces that are wider than the room, so breaking
    // at spaces is not enough and a word has to be split.
    const Case cases[] = {
        {"short", "Exported to here"},
        {"words", "Import takes the newest export in the game folder, or drop one on the window"},
        {"a long path", "Exported to /home/player/.local/share/quibbet-clicker/with/a/very/long/folder/name/"
                        "quibbet-export-20270105-012345.json"},
        {"one long word", std::string(200, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twenty lines are more than these texts need, so nothing is cut off and the joined lines
        // can be compared with the whole text.
        const std::vector<std::string> lines = fit_lines(box, c.text, kRoom, 20);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(box.natural_width(line), kRoom) << line;
            EXPECT_FALSE(line.empty());
            joined += without_spaces(line);
        }
        // A break at a space drops it; nothing else is lost.
        EXPECT_EQ(joined, without_spaces(c.text));
    }
    // The other side of the limit: 2000 letters cannot fit in three lines, so the text must stop
    // at the third and mark the cut.
    const std::vector<std::string> cut = fit_lines(box, std::string(2000, 'x'), kRoom, 3);
    ASSERT_EQ(cut.size(), 3U) << "no more lines than the room holds";
    EXPECT_TRUE(cut.back().ends_with("...")) << "what is left out is shown to be";
}

}  // namespace
}  // namespace qc::test
