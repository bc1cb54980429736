// The saves under failing storage, their last good copies and the way back
// from a damaged file.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "model/keywords.h"
#include "model/save_files.h"
#include "model/save_rules.h"
#include "model/progress.h"
#include "model/stocks.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "platform/saves.h"
#include "platform/paths.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- failing storage

enum class Step { Create, Write, Sync, Rename, SyncFolder };

// The real calls, but `step` fails with `error` while `failing` holds.
struct FailingOps final : FileOps {
    // The default matters: tests that set nothing but `failing` get a refusal at the first step,
    // before a temporary exists.
    Step step = Step::Create;
    int error = ENOSPC;
    bool failing = false;
    // Besides counting refusals, this steers `write` below through its parity, so resetting it or
    // raising it elsewhere changes which writes come out short.
    int failures = 0;
    // Behaves like a failing system call: returns -1 and leaves the reason in errno, where the
    // code under test looks for it.
    int fail() {
        ++failures;
        errno = error;
        return -1;
    }
    int make_temporary(char* t) override { return failing && step == Step::Create ? fail() : FileOps::make_temporary(t); }
    // Parity of `failures` picks the outcome. From 0, the first write stores n / 2 bytes and makes
    // the count 1. The next write tests 1 % 2, raises the count to 2, and `fail()` makes it 3. It
    // stays odd after that, so later writes of more than one byte are refused at once. The short
    // write checks that the caller carries on with the rest instead of taking half a file for a
    // whole one.
    ssize_t write(int fd, const void* d, size_t n) override {
        // A short write first, as a disk filling up gives, then the error.
        if (failing && step == Step::Write) return n > 1 && failures++ % 2 == 0 ? FileOps::write(fd, d, n / 2) : fail();
        return FileOps::write(fd, d, n);
    }
    // Refused after the bytes were written to the temporary, so the caller has a complete but
    // unflushed file to clean up.
    int sync(int fd) override { return failing && step == Step::Sync ? fail() : FileOps::sync(fd); }
    // Refused without calling the real rename, so both names stay as they were: the old file in
    // place and the temporary beside it, which the caller has to remove.
    int rename(const char* a, const char* b) override {
        return failing && step == Step::Rename ? fail() : FileOps::rename(a, b);
    }
    // By this step the rename has already happened. It is the one failure that comes too late to
    // keep the old content, which is why the first test treats it apart.
    int sync_folder(int fd) override { return failing && step == Step::SyncFolder ? fail() : FileOps::sync_folder(fd); }
};

// Installs the given calls for the length of a scope. Declare it after the ops object and before
// `Main`: destructors run in reverse, so the game goes while the calls are still installed, and
// the pointer is dropped before the object it points to dies.
struct UseOps {
    explicit UseOps(FileOps* ops) { use_file_ops(ops); }
    ~UseOps() { use_file_ops(nullptr); }
};

// Counts places where `what` starts, moving on by one character after a match, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Counts leftovers of unfinished replaces by the shape of their names: a leading dot, and another
// dot before the last six characters. ".user.json.k1LL3d" has 17 characters and a dot at index 10,
// so it counts; ".lock" is too short. Subfolders are not entered, so callers name each folder they
// care about.
int temporaries_in(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // The length test has to come first: `size() - 7` is unsigned and would wrap round for a
        // shorter name.
        if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.') ++n;
    }
    return n;
}

class FailingStorageTest : public ::testing::Test {
protected:
    // As a fixture member it is built before the test body and destroyed after it, so every
    // GameDir and Main made in a test lives inside it. The tests outside this fixture declare
    // their own first for the same reason.
    test::Seams seams;
};

// Five steps times two errors give ten runs, each with a folder and game of its own. A run makes
// one good save, fails two saves of each kind, lets the disk recover and saves again, then fails
// once more at the exit.
TEST_F(FailingStorageTest, EveryStepOfTheReplaceFailingKeepsTheOldFileAndTheGameGoesOn) {
    const std::pair<Step, const char*> steps[] = {
        {Step::Create, "creating the temporary"}, {Step::Write, "writing"},      {Step::Sync, "flushing"},
        {Step::Rename, "renaming"},               {Step::SyncFolder, "flushing the folder"},
    };
    for (const auto& [step, step_name] : steps) {
        for (const int error : {ENOSPC, EIO}) {
            const std::string name = std::string(step_name) + " with " + std::strerror(error);
            test::GameDir dir;
            FailingOps ops;
            ops.step = step;
            ops.error = error;
            UseOps use(&ops);
            Main m;
            m.progress.quibbets = 42;
            // Saved while the disk still works, so there is an old file for the failed replaces to
            // preserve.
            ASSERT_TRUE(m.progress.save()) << name;
            const std::string old_user = dir.read("data/users/user.json");
            const std::string old_keywords = dir.read("data/keywords.json");
            // Index 1 is the stock whose history is data/stocks/poopsi.json; the checks below rely
            // on that. The reference is valid as long as `m` lives.
            Stock& poopsi = *m.game->apps->stocks->stocks[1];

            ops.failing = true;
            m.progress.quibbets = 43;
            testing::internal::CaptureStderr();
            // Each kind of file is written twice within one failing stretch. With a single
            // attempt, the counts of 1 below could not tell "told once" from "told at each
            // failure".
            const bool saved1 = m.progress.save();
            const bool saved2 = m.progress.save();
            m.game->apps->booster->pick_keywords();
            m.game->apps->booster->pick_keywords();
            // Set by hand so that the exact text of the file is known once the disk recovers:
            // "[[0, 150], [0, 1]]". Until then these values exist in memory alone.
            poopsi.value_history = {{0, 150}, {0, 1}};
            poopsi.write_history();
            poopsi.write_history();
            EXPECT_NO_THROW(run_pass(m)) << name << ": the game goes on";
            const std::string told = testing::internal::GetCapturedStderr();

            if (step == Step::SyncFolder) {
                // The rename is done when the folder's flush fails: the new
                // file is whole, and the player still hears that it may not last.
                EXPECT_EQ(dir.read("data/users/user.json").substr(0, 4), "[43,") << name;
            } else {
                EXPECT_EQ(dir.read("data/users/user.json"), old_user) << name;
                EXPECT_EQ(dir.read("data/keywords.json"), old_keywords) << name;
                EXPECT_FALSE(saved1 || saved2) << name;
            }
            // The colon and space are part of the search: a message about user.json.bak has ".bak"
            // in that place and is not counted here.
            EXPECT_EQ(count(told, "data/users/user.json: "), 1u) << name << ": once per failing stretch\n" << told;
            EXPECT_EQ(count(told, "data/keywords.json: "), 1u) << name << "\n" << told;
            // Histories are written without the flushes: only the other steps reach them.
            const bool history_fails = step == Step::Create || step == Step::Write || step == Step::Rename;
            EXPECT_EQ(count(told, "data/stocks/poopsi.json: "), history_fails ? 1u : 0u) << name << "\n" << told;
            // A step that fails after the temporary was made must also remove it. One left behind
            // per failed save would pile up on a disk that is already full.
            for (const char* folder : {"data", "data/users", "data/stocks"})
                EXPECT_EQ(temporaries_in(dir.path() / folder), 0) << name << ": " << folder;

            // The disk recovers: the next save writes everything, and a new
            // failing stretch is told again.
            ops.failing = false;
            // 44 was in neither the good save nor the refused ones, so a file that begins with
            // "[44," can come from this save alone.
            m.progress.quibbets = 44;
            EXPECT_TRUE(m.progress.save()) << name;
            EXPECT_EQ(dir.read("data/users/user.json").substr(0, 4), "[44,") << name;
            EXPECT_EQ(dir.read("data/users/user.json.bak"), dir.read("data/users/user.json")) << name;
            EXPECT_TRUE(poopsi.write_history()) << name;
            EXPECT_EQ(dir.read("data/stocks/poopsi.json"), "[[0, 150], [0, 1]]") << name;

            // An exit whose save fails is no success.
            ops.failing = true;
            // Captured just to keep the expected complaints out of the test's output; the text is
            // dropped. What counts is the exit status and that `exit_errors` has something to show
            // the player.
            testing::internal::CaptureStderr();
            test::push_quit();
            EXPECT_EQ(run_game(m), 1) << name;
            testing::internal::GetCapturedStderr();
            EXPECT_FALSE(m.exit_errors.empty()) << name;
        }
    }
}

// The copy must follow successful saves alone. After a good save of 42 and a refused one of 43, it
// still has to begin with "[42,"; a copy refreshed before the main file was safely replaced would
// fail here.
TEST_F(FailingStorageTest, AFailedSaveLeavesTheLastGoodCopyAlone) {
    test::GameDir dir;
    FailingOps ops;
    UseOps use(&ops);
    Main m;
    m.progress.quibbets = 42;
    ASSERT_TRUE(m.progress.save());
    const std::string good = dir.read("data/users/user.json.bak");
    EXPECT_EQ(good.substr(0, 4), "[42,");
    ops.failing = true;
    m.progress.quibbets = 43;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.progress.save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read("data/users/user.json.bak"), good);
}

// ---------------------------------------------------------------- the sign of failing saves

// The sign's lines as the player reads them.
std::vector<std::string> sign_lines(const Game& game) {
    // While something is failing, the first line is the heading "Cannot save:" and the file names
    // follow. An empty result means that no sign is up.
    std::vector<std::string> out;
    for (const auto& line : game.save_sign.lines) out.push_back(line->shown_text());
    return out;
}

// Whether two frames are the same outside `r`.
bool same_outside(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& r) {
    const int w = a->w, h = a->h;
    // Four strips that cover the frame around `r` without overlap: above, below, left and right.
    // In a 1200 by 600 frame with r = {700, 20, 300, 100} they are {0, 0, 1200, 20}, {0, 120,
    // 1200, 480}, {0, 20, 700, 100} and {1000, 20, 200, 100}, together 690000 pixels, which is the
    // frame less the 30000 of `r`. `r` has to lie inside the frame.
    const SDL_Rect around[] = {{0, 0, w, r.y}, {0, r.y + r.h, w, h - r.y - r.h}, {0, r.y, r.x, r.h},
                               {r.x + r.w, r.y, w - r.x - r.w, r.h}};
    // A sign that touches an edge leaves a strip with no width or height; such strips hold no
    // pixels and are passed over.
    for (const SDL_Rect& part : around)
        if (part.w > 0 && part.h > 0 && !test::same_pixels(a, b, part)) return false;
    return true;
}

// Runs the same story for two kinds of refusal: an injected error that hits all files, and a real
// obstacle in the way of one. The sign must list exactly the files concerned, change nothing
// outside its own box, and vanish without a trace once a save works.
TEST_F(FailingStorageTest, WhileSavesFailASignNamesEachFileUntilItIsSavedAgain) {
    struct Case {
        const char* name;
        std::function<void(Main&, FailingOps&)> fail;  // the disk refuses, and the game tries its saves
        std::function<void(FailingOps&)> recover;
        // Compared as a whole list, so the order counts as well as the names. It is not the order
        // of the bare names: records.json stands before poopsi.json, which lives in data/stocks.
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"a full disk",
         [](Main& m, FailingOps& ops) {
             // Three calls are needed to touch all these files: the keywords are written by the
             // booster and a history by its stock, while `save_progress` covers the others on a
             // first failure.
             ops.failing = true;
             m.save_progress();
             m.game->apps->booster->pick_keywords();
             m.game->apps->stocks->stocks[1]->write_history();
         },
         [](FailingOps& ops) { ops.failing = false; },
         {"Cannot save:", "keywords.json", "records.json", "poopsi.json", "purchased_apps.json", "user.json",
          "videos.json"}},
        {"a folder where the video map goes",
         [](Main& m, FailingOps&) {
             // The file has to go first, since a folder cannot be created over an existing file. A
             // plain file cannot be renamed onto a folder, so the replace of this one path fails
             // with a real system error and the injected ops stay idle.
             fs::remove("data/videos.json");
             fs::create_directory("data/videos.json");
             m.save_progress();
         },
         [](FailingOps&) { fs::remove("data/videos.json"); },
         {"Cannot save:", "videos.json"}},
    };
    for (const Case& c : cases) {
        test::GameDir dir;
        FailingOps ops;
        UseOps use(&ops);
        Main m;
        // The clean frame is taken after a pass, so that the game has drawn itself at least once
        // before the copy is made.
        run_pass(m);
        const SurfacePtr clean(SDL_DuplicateSurface(m.surface));
        testing::internal::CaptureStderr();
        c.fail(m, ops);
        // Past the red line's nine frames, the sign stays.
        for (int k = 0; k < 20; ++k) run_pass(m);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(sign_lines(*m.game), c.named) << c.name;
        // Read after the passes, when the sign is up with all its lines; the box is what separates
        // the two pixel checks that follow.
        const SDL_Rect r = m.game->save_sign.rect;
        EXPECT_TRUE(same_outside(clean.get(), m.surface, r)) << c.name << ": the sign is all that changed";
        EXPECT_FALSE(test::same_pixels(clean.get(), m.surface, r)) << c.name << ": the sign is not drawn";
        // One pixel in from the corner lies on the sign's background, clear of its text.
        EXPECT_EQ(test::pixel(m.surface, r.x + 1, r.y + 1), (std::array<int, 3>{kErrorRed[0], kErrorRed[1], kErrorRed[2]}))
            << c.name;

        // A save that works takes its file off the sign; with none left, the frame is as before.
        c.recover(ops);
        // A single call has to clear the whole sign. In the first case that includes the keywords
        // and the stock history, which were refused through other calls, so files still waiting
        // are written here too.
        EXPECT_TRUE(m.save_progress()) << c.name;
        run_pass(m);
        EXPECT_TRUE(sign_lines(*m.game).empty()) << c.name;
        EXPECT_TRUE(test::same_pixels(clean.get(), m.surface, {0, 0, m.surface->w, m.surface->h})) << c.name;
    }
}

// A setting changed while the disk refuses it is not lost: it waits with the
// other files, is written by the next save that works and by the exit, and a
// failure still pending at the exit ends as the other files' do.
TEST_F(FailingStorageTest, ASettingTheDiskRefusedIsWrittenByTheNextSaveAndByTheExit) {
    // Both kinds of refusal are tried with both ways of recovering, a later save and the exit,
    // which makes four runs before the last part.
    struct Case {
        const char* name;
        std::function<void(FailingOps&)> fail, recover;
    };
    const Case cases[] = {
        {"a full disk", [](FailingOps& ops) { ops.failing = true; }, [](FailingOps& ops) { ops.failing = false; }},
        {"a folder in the file's place",
         [](FailingOps&) {
             fs::remove(kPreferencesFile);
             fs::create_directory(kPreferencesFile);
         },
         [](FailingOps&) { fs::remove(kPreferencesFile); }},
    };
    // Reads the setting back from disk instead of from `prefs`, since the value in memory changes
    // even when the write is refused.
    const auto sound_saved = [](const test::GameDir& dir) { return Json::parse(dir.read(kPreferencesFile))["sound"]; };
    // The key is only queued by `push_key`; the pass is what handles it, flips the sound setting
    // and tries to write it.
    const auto press_m = [](Main& m) {
        test::push_key(SDLK_m, "m");
        run_pass(m);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool by_exit : {false, true}) {
            test::GameDir dir;
            FailingOps ops;
            UseOps use(&ops);
            Main m;
            run_pass(m);
            testing::internal::CaptureStderr();
            // The refusal is set up before the key press, because the change itself triggers the
            // first attempt to write.
            c.fail(ops);
            press_m(m);
            EXPECT_FALSE(m.prefs.sound_on);
            run_pass(m);
            const std::vector<std::string> named = sign_lines(*m.game);
            // Looked up by name, not compared as a list, so other refused files may share the sign
            // without upsetting this check.
            EXPECT_NE(std::find(named.begin(), named.end(), "preferences.json"), named.end());
            c.recover(ops);
            if (by_exit) {
                // No save is asked for in this branch: the exit alone has to write the waiting
                // setting, and it must count as a success.
                test::push_quit();
                EXPECT_EQ(run_game(m), 0);
            } else {
                EXPECT_TRUE(m.save_progress());
                run_pass(m);
                EXPECT_TRUE(sign_lines(*m.game).empty());
            }
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(sound_saved(dir), false) << (by_exit ? "the exit" : "the next save");
            // A late write must refresh the last good copy as well, or a restore would bring the
            // old sound setting back.
            EXPECT_EQ(Json::parse(dir.read(backup_path(kPreferencesFile)))["sound"], false);
        }
    }
    // Still refused at the exit: a failure status, and the box names the file.
    test::GameDir dir;
    // No injected ops here: a folder in the file's place is never taken away, so the exit meets a
    // real and lasting refusal.
    Main m;
    run_pass(m);
    testing::internal::CaptureStderr();
    fs::remove(kPreferencesFile);
    fs::create_directory(kPreferencesFile);
    press_m(m);
    test::push_quit();
    EXPECT_EQ(run_game(m), 1);
    testing::internal::GetCapturedStderr();
    // Exactly one entry, because the preferences are the one path that is blocked. `rfind` with
    // position 0 below asks whether the message starts with that path.
    ASSERT_EQ(m.exit_errors.size(), 1u);
    EXPECT_EQ(m.exit_errors[0].rfind("data/preferences.json: ", 0), 0u) << m.exit_errors[0];
}

TEST_F(FailingStorageTest, ADamagedSettingsFileThatCannotBeSetAsideIsToldOnceAndSigned) {
    // A settings file that could not be read waits to be set aside at the
    // first change; every name it could take is held by a folder.
    test::GameDir dir;
    // Written before `Main` is built, so the start meets a file that does not parse. It must run
    // on regardless and leave the file untouched until a setting changes.
    dir.write(kPreferencesFile, "not json");
    testing::internal::CaptureStderr();
    Main m;
    run_pass(m);
    // The names to block have to carry the very stamp the game will use, so it comes from the same
    // function instead of being spelled out here.
    const std::string stamp = time_stamp();
    const std::string name = std::string(kPreferencesFile) + ".damaged-" + stamp;
    // Takes up the whole series: the plain name for n = 1, then "-2", "-3" and so on to "-1001".
    // With 1001 folders in the way the game has to give up looking for a free name.
    for (int n = 1; n <= 1001; ++n) fs::create_directory(n == 1 ? name : name + "-" + std::to_string(n));
    test::push_key(SDLK_m, "m");
    run_pass(m);
    // A second failed attempt in the same stretch; the count of 1 below shows that it was not told
    // again.
    EXPECT_FALSE(m.save_progress());
    run_pass(m);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(told, "data/preferences.json: cannot be set aside"), 1u) << "once per failing stretch\n" << told;
    EXPECT_EQ(sign_lines(*m.game), (std::vector<std::string>{"Cannot save:", "preferences.json"}));
    EXPECT_EQ(dir.read(kPreferencesFile), "not json") << "never overwritten";
    // A free name again: the next save sets it aside and writes the settings.
    fs::remove(name);
    testing::internal::CaptureStderr();
    // Two steps in one save: the damaged file moves to the freed name, then the settings are
    // written. The other 1000 folders are still there, so the plain name is the one that must be
    // chosen.
    EXPECT_TRUE(m.save_progress());
    testing::internal::GetCapturedStderr();
    run_pass(m);
    EXPECT_TRUE(sign_lines(*m.game).empty());
    EXPECT_EQ(dir.read(name), "not json");
    // The key press from before the failures is what ends up on disk, so the change was held in
    // memory all along.
    EXPECT_EQ(Json::parse(dir.read(kPreferencesFile))["sound"], false);
}

// Takes two pictures of each screen, one as drawn and one of the bare paper, then puts up the
// largest sign. If the two agree inside the sign's box, the screen draws nothing there that the
// sign could hide. A new screen or a longer list of save files can break this.
TEST_F(FailingStorageTest, TheSignOfFailingSavesCoversNothingAScreenDraws) {
    const char* kAllApps = R"(["DoZize", "Sub and Like Hack", "Stock Market"])";
    // The clicks lead from the menu to the screen, one pass for each; an empty list stays on the
    // menu.
    const std::pair<const char*, std::vector<const char*>> screens[] = {
        {"the menu", {}},
        {"the channel's videos", {"DoZize"}},
        {"the posting form", {"DoZize", "post"}},
        {"the booster", {"Sub and Like Hack"}},
        {"the market", {"Stock Market"}},
    };
    for (const auto& [name, clicks] : screens) {
        test::GameDir dir;
        dir.write("data/users/user.json", "[98710, 50, 0, 0, 6, 0, 1, 212, 5, 60, 500, \"\", 0, false, 13, 0, 1, 5, 10]");
        dir.write("data/users/purchased_apps.json", kAllApps);
        // The video is dated with the fake clock's present time, so it has no age yet and is still
        // on show when the channel is drawn.
        dir.write("data/videos.json", R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], )" +
                                          std::to_string(seams.clock.t) + R"(, "poopsi"]})");
        // A listed video whose picture is missing stops the start, so the picture has to be there
        // before `Main` is built.
        fs::copy_file(dir.path() / "images/poopsi.png", dir.path() / "images/posts/123456.png");
        FailingOps ops;
        UseOps use(&ops);
        Main m;
        for (const char* place : clicks) {
            test::push_click(m.window, test::point_of(m, place));
            run_pass(m);
        }
        // For the menu, which has no clicks, this is the first pass and the one that draws it.
        run_pass(m);
        const SurfacePtr without(SDL_DuplicateSurface(m.surface));
        // Draws the paper over the finished frame, on the same surface. The order matters:
        // `without` is already copied, and the next pass draws the screen anew.
        m.game->menu.paper->draw_image();
        const SurfacePtr paper(SDL_DuplicateSurface(m.surface));

        // Every save file refused: the largest sign.
        ops.failing = true;
        testing::internal::CaptureStderr();
        m.save_progress();
        m.game->apps->booster->pick_keywords();
        for (const auto& stock : m.game->apps->stocks->stocks) stock->write_history();
        run_pass(m);
        testing::internal::GetCapturedStderr();
        // Its heading and every file these saves write: all but the preferences.
        size_t refused = 0;
        // Worked out from the table of save files, so a new row makes the expected sign longer
        // without a change here. Some rows stand for several paths, hence the sum over `paths`.
        for (const SaveFile& row : save_files())
            if (row.name != "preferences") refused += row.paths.size();
        ASSERT_EQ(sign_lines(*m.game).size(), 1 + refused) << name;
        const SDL_Rect r = m.game->save_sign.rect;
        EXPECT_GE(r.x, kAppPane.x) << name << ": in the right pane";
        EXPECT_LE(r.x + r.w, right_of(kAppPane)) << name;
        EXPECT_LE(r.y + r.h, bottom_of(kAppPane)) << name;
        // Equality between the screen and the paper, not with the signed frame: what is tested is
        // the place beneath the sign.
        EXPECT_TRUE(test::same_pixels(without.get(), paper.get(), r)) << name << ": the sign covers what it draws";
    }
}

// A genuinely full file system: a small tmpfs mounted in a private mount
// namespace of a child. Where mounting is not allowed the test says so and
// skips: the injected ENOSPC cases above then stand alone.
TEST_F(FailingStorageTest, AGenuinelyFullDiskKeepsTheOldFileAndTheNextSaveWritesEverything) {
    // The child does the work in its own mount namespace and sends its findings through this pipe;
    // the parent turns them into a skip, a pass or a failure. A fork is needed because changing
    // the namespace of the test process itself would last for the tests after it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        // Ends the child at once with a message and a status. `_exit` skips destructors and the
        // exit handlers inherited from the test runner, which must not run twice. Status 77 means
        // that mounting is not allowed, 1 that checks failed, 2 and 3 that the setup failed, and 9
        // that the pipe could not be written.
        auto say = [&](const std::string& s, int status) {
            if (::write(fds[1], s.data(), s.size()) < 0) status = 9;
            ::_exit(status);
        };
        // Root may take a mount namespace directly. Other users need a user namespace along with
        // it, which some systems refuse, and then the test is skipped.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            say(std::string("unshare: ") + std::strerror(errno), 77);
        // A writable array, since `mkdtemp` replaces the six X characters in place.
        char where[] = "/tmp/qc-full-XXXXXX";
        if (!::mkdtemp(where)) say("mkdtemp", 2);
        // Mounts are made private first, all the way down from the root. Where they are shared,
        // the tmpfs would otherwise show up in the parent's namespace too.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("qc-full", where, "tmpfs", 0, "size=512k") != 0)
            say(std::string("mount: ") + std::strerror(errno), 77);
        ::setenv("TMPDIR", where, 1);
        // Findings are gathered in one text, so a single run shows all that went wrong instead of
        // the first thing alone. It is declared outside the block because it is sent after the
        // unmount.
        std::string report;
        int status = 0;
        {
            // Made after TMPDIR points into the small file system, and inside a block of its own,
            // so that the game and its folder are gone before the unmount.
            test::GameDir dir;
            Main m;
            m.progress.quibbets = 42;
            if (!m.progress.save()) say("the first save failed", 3);
            const std::string old_user = dir.read("data/users/user.json");
            // Fill the disk to the last block.
            {
                std::ofstream filler(dir.path() / "filler", std::ios::binary);
                const std::string block(4096, 'x');
                while (filler.write(block.data(), block.size())) {
                }
            }
            {
                // The first filler stops when a block of 4096 bytes no longer fits, which can
                // leave room for a small save. This one goes byte by byte until nothing more is
                // taken.
                std::ofstream filler(dir.path() / "filler2", std::ios::binary);
                while (filler.put('x')) {
                }
            }
            m.progress.quibbets = 43;
            testing::internal::CaptureStderr();
            const bool saved = m.progress.save();
            const std::string told = testing::internal::GetCapturedStderr();
            if (saved) report += "a save on a full disk reported success; ";
            if (dir.read("data/users/user.json") != old_user) report += "user.json changed; ";
            // The text belongs to ENOSPC, so this checks that the player hears the real reason and
            // not just that something failed.
            if (told.find("No space left on device") == std::string::npos) report += "not told: " + told + "; ";
            fs::remove(dir.path() / "filler");
            fs::remove(dir.path() / "filler2");
            // `quibbets` is not set again: the 43 from the refused save must still be in memory
            // and reach the disk now.
            if (!m.progress.save()) report += "the save after freeing space failed; ";
            if (dir.read("data/users/user.json").substr(0, 4) != "[43,") report += "the next save lost progress; ";
            if (temporaries_in(dir.path() / "data/users") != 0) report += "temporaries left; ";
            status = report.empty() ? 0 : 1;
        }
        ::umount(where);
        ::rmdir(where);
        say(report, status);
    }
    ::close(fds[1]);
    std::string message;
    char buf[512];
    // Reads until the child's end is closed. The parent closed its own copy of the write end
    // above; otherwise the loop would never see the end. Reading comes before `waitpid`, so a long
    // report cannot fill the pipe and leave both sides waiting.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that hangs is killed by its alarm and shows up here as ended by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here (" << message << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

// ---------------------------------------------------------------- last good copies and the way back

TEST(LastGoodCopyTest, EverySaveFileKeepsOneAfterASuccessfulWrite) {
    test::Seams seams;
    test::GameDir dir;
    Main m;
    // Three calls cover the five files checked below: this one the user, the bought apps and the
    // videos, the next the keywords, and the simulation one stock history.
    m.progress.save();
    m.game->apps->booster->pick_keywords();
    // Time has to pass for the simulation to have steps to make; without it no history would be
    // written.
    seams.clock.t += 3;
    m.game->apps->stocks->stocks[0]->simulate();
    for (const char* rel : {"data/users/user.json", "data/users/purchased_apps.json", "data/videos.json",
                            "data/keywords.json", "data/stocks/pingles.json"})
        EXPECT_EQ(dir.read(std::string(rel) + ".bak"), dir.read(rel)) << rel;
    EXPECT_FALSE(dir.exists("data/stocks/poopsi.json.bak")) << "a file never written has no copy yet";
}

TEST(LastGoodCopyTest, AStockHistoryRefreshesItsCopyEveryTenSecondsNotEveryStep) {
    // The market rewrites each history ten times a second: its copy follows at a walk.
    test::Seams seams;
    test::GameDir dir;
    Main m;
    Stock& pingles = *m.game->apps->stocks->stocks[0];
    // The timeline is 3 s, 8 s and 13 s. The first write makes the copy; at 8 s it is 5 s old and
    // must not change; at 13 s it is 10 s old and must catch up with the file.
    seams.clock.t += 3;
    pingles.simulate();
    const std::string first = dir.read("data/stocks/pingles.json");
    EXPECT_EQ(dir.read("data/stocks/pingles.json.bak"), first);
    seams.clock.t += 5;
    pingles.simulate();
    EXPECT_EQ(dir.read("data/stocks/pingles.json.bak"), first) << "refreshed at every step";
    seams.clock.t += 5;
    pingles.simulate();
    EXPECT_EQ(dir.read("data/stocks/pingles.json.bak"), dir.read("data/stocks/pingles.json"));
}

TEST(LastGoodCopyTest, TheSaveAStartErrorNamesIsFoundOnlyAtTheStart) {
    // An empty path stands for "no save named". The path has to open the message and be followed
    // by a colon: the picture's message mentions data/videos.json further on and yields nothing,
    // and neither does a complaint about a .bak file.
    const std::pair<const char*, const char*> cases[] = {
        {"data/users/user.json: not valid JSON", "data/users/user.json"},
        {"data/stocks/abibos.json: the values list is empty", "data/stocks/abibos.json"},
        {"data/videos.json: video \"1\": ...", "data/videos.json"},
        {"images/posts/123456.png: missing; it is the picture of video 123456 in data/videos.json", ""},
        {"fonts/porky_font.ttf: is a folder, not a file", ""},
        {"data/users/user.json.bak: not valid JSON", ""},
        {"cannot open the window: no display", ""},
    };
    for (const auto& [message, path] : cases) EXPECT_EQ(save_named_by(message).value_or(""), path) << message;
}

// What is in the folder: every name with its kind and content.
std::string folder_state(const fs::path& root) {
    // Used to show that a step changed nothing. It covers the data folder alone, so pictures are
    // outside its view.
    std::string out;
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(root / "data")) {
        // The kind is read without following links, and content is read from plain files only.
        // Opening a FIFO for reading would wait for a writer that never comes.
        const auto st = fs::symlink_status(e.path());
        std::string line = fs::relative(e.path(), root).string() + ": ";
        if (fs::is_regular_file(st)) {
            std::ifstream in(e.path(), std::ios::binary);
            line += std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            line += fs::is_directory(st) ? "<folder>" : fs::is_fifo(st) ? "<fifo>" : "<other>";
        }
        lines.push_back(line);
    }
    // A directory is walked in no fixed order, so two unsorted listings of the same folder could
    // differ.
    std::sort(lines.begin(), lines.end());
    for (const auto& l : lines) out += l + "\n";
    return out;
}


// The ways a save can be unusable: cut off in the middle, a folder or a FIFO in its place, or not
// there at all. `Missing` is the one that leaves nothing to set aside, and the tests treat it
// apart for that.
enum class Damage { Torn, Folder, Fifo, Missing };

// Puts the damage in the place of whatever is there. Removing a file that does not exist is no
// error, so this also works on a save that was never written; the parent folder has to exist.
void damage(const fs::path& p, Damage d) {
    fs::remove(p);
    switch (d) {
        // Ends inside an open string, so no parser can take it for complete. Tests compare the
        // file set aside with this exact text, so change both together.
        case Damage::Torn: std::ofstream(p) << "[0, 1, 2, \"thr"; break;
        case Damage::Folder: fs::create_directory(p); break;
        case Damage::Fifo: ::mkfifo(p.c_str(), 0644); break;
        case Damage::Missing: break;
    }
}

// The start as the program runs it: build the game, and on an error take the
// player's answer and start again.

TEST(RecoveryTest, RestoringKeepsTheDamagedFileAndStartsFromTheLastGoodCopy) {
    const std::pair<Damage, const char*> damages[] = {
        {Damage::Torn, "torn"}, {Damage::Folder, "folder"}, {Damage::Fifo, "FIFO"}, {Damage::Missing, "missing"}};
    // Three files times four kinds of damage give twelve runs, each with its own folder.
    for (const char* rel : {"data/users/user.json", "data/videos.json", "data/stocks/crapple.json"}) {
        for (const auto& [kind, kind_name] : damages) {
            const std::string name = std::string(rel) + " " + kind_name;
            test::Seams seams;
            test::GameDir dir;
            std::string good;
            {
                // The first game lives in a block, so it is gone before its file is damaged and
                // cannot write it again.
                Main m;
                m.progress.quibbets = 77;
                m.progress.save();
                // Histories are not part of `progress.save()`, so crapple.json, the fourth stock,
                // needs a write of its own to get a last good copy.
                m.game->apps->stocks->stocks[3]->write_history();
                good = dir.read(rel);
            }
            damage(dir.path() / rel, kind);
            // Answer 0 presses the first button offered, which here is the restore; the check of
            // `buttons` below confirms it.
            test::ChooserSeam chooser(0);
            Recovery recovery = save_recovery();  // the copies the game wrote pass its checks
            testing::internal::CaptureStderr();
            EXPECT_EQ(test::start_with_recovery(recovery), "started") << name;
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(chooser.asked.size(), 1u) << name;
            EXPECT_EQ(chooser.buttons, (std::vector<std::string>{kRestoreButton, kQuitButton})) << name;
            EXPECT_NE(chooser.asked[0].find(rel), std::string::npos) << chooser.asked[0];
            EXPECT_EQ(dir.read(rel), good) << name;
            // There was no file to set aside, so no name may be reported.
            if (kind == Damage::Missing) {
                EXPECT_EQ(recovery.kept_as, "") << name;
            } else {
                ASSERT_TRUE(recovery.kept_as.starts_with(std::string(rel) + ".damaged-")) << recovery.kept_as;
                // The kind is checked without following or opening anything: the damaged thing
                // must have been moved as it was, not copied or replaced by a plain file.
                const auto kept = fs::symlink_status(dir.path() / recovery.kept_as);
                EXPECT_EQ(fs::is_directory(kept), kind == Damage::Folder) << name;
                EXPECT_EQ(fs::is_fifo(kept), kind == Damage::Fifo) << name;
                if (kind == Damage::Torn) {
                    EXPECT_EQ(dir.read(recovery.kept_as), "[0, 1, 2, \"thr") << name;
                }
            }
        }
    }
}

TEST(RecoveryTest, QuittingOrNoDisplayOrNoCopyTouchesNothing) {
    struct Case {
        const char* name;
        int answer;  // the button pressed; -1 when no box can be shown
        bool with_copy;
        size_t asked;
    };
    // A box is asked for in all four cases: without a copy there is still the fresh start to
    // offer. With no display the request is made but gets no answer, which has to count as
    // quitting.
    const Case cases[] = {
        {"Quit", 1, true, 1},
        {"no display (headless, stderr only)", -1, true, 1},
        {"no last good copy, Quit", 1, false, 1},
        {"no last good copy, no display", -1, false, 1},
    };
    for (const auto& c : cases) {
        test::Seams seams;
        test::GameDir dir;
        if (c.with_copy) dir.write("data/users/user.json.bak", "[]");
        damage(dir.path() / "data/users/user.json", Damage::Torn);
        // Taken after the damage, so the comparison at the end covers what the recovery did and
        // nothing else.
        const std::string before = folder_state(dir.path());
        test::ChooserSeam chooser(c.answer);
        Recovery recovery;  // any copy is taken for usable; a new game's files are offered
        recovery.fresh_start = fresh_save;
        const std::string ended = test::start_with_recovery(recovery);
        // Instead of "started" the helper returns the error that ended the start, and it must
        // still be the one about the damaged file.
        EXPECT_TRUE(ended.starts_with("data/users/user.json: ")) << c.name << ": " << ended;
        EXPECT_EQ(chooser.asked.size(), c.asked) << c.name;
        EXPECT_EQ(folder_state(dir.path()), before) << c.name;
    }
}

TEST(RecoveryTest, ACopyThatIsDamagedTooIsOfferedOnceAndNoNameIsEverReused) {
    test::Seams seams;
    test::GameDir dir;
    // Valid JSON of the wrong kind: it can be copied back, but the loader refuses it at the next
    // start.
    dir.write("data/users/user.json.bak", "{\"not\": \"a list\"}");
    damage(dir.path() / "data/users/user.json", Damage::Torn);
    // A file already under the name the damaged one would take stays as it is.
    const std::string taken = std::string("data/users/user.json.damaged-") + [] {
        // This has to be the fake clock's time, in the same local format as the game's stamps, or
        // the two names would not collide and the "-2" below would not appear.
        std::time_t t = 1'800'000'000;
        std::tm local{};
        localtime_r(&t, &local);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
        return std::string(buf);
    }();
    dir.write(taken, "older damage");
    test::ChooserSeam chooser(0);
    // Built by hand without the check of copies that `save_recovery()` brings, so that the useless
    // copy is offered and really restored. The second start then fails, and the player must not be
    // asked again in a loop.
    Recovery recovery;
    recovery.fresh_start = fresh_save;
    testing::internal::CaptureStderr();
    const std::string ended = test::start_with_recovery(recovery);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(ended.find("data/users/user.json: not a JSON list"), std::string::npos) << ended;
    EXPECT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(recovery.kept_as, taken + "-2");
    EXPECT_EQ(dir.read(taken), "older damage");
    EXPECT_EQ(dir.read(recovery.kept_as), "[0, 1, 2, \"thr");
}

// ---------------------------------------------------------------- the folder's lock

TEST(FolderLockTest, OneGameHoldsTheLockAndASecondIsKeptOut) {
    test::GameDir dir;
    // Removed so that the first lock has to create the file itself.
    fs::remove(dir.path() / "data/.lock");
    {
        FolderLock first;
        EXPECT_EQ(first.state(), FolderLock::State::Held);
        EXPECT_TRUE(fs::is_regular_file(dir.path() / "data/.lock"));
        // Both objects live in one process. A lock owned by the process, as POSIX record locks
        // are, would let the second one through, so the lock has to belong to the object's own
        // open file.
        FolderLock second;
        EXPECT_EQ(second.state(), FolderLock::State::Busy);
    }
    FolderLock after;
    EXPECT_EQ(after.state(), FolderLock::State::Held) << "the lock went with the first game";
    // The folder goes while `after` still holds its lock; a new start must then report the missing
    // folder instead of creating it.
    fs::remove_all(dir.path() / "data");
    FolderLock no_folder;
    EXPECT_EQ(no_folder.state(), FolderLock::State::NoFolder);
}

// A lock on anything but a plain file of the folder keeps nothing out: each
// start is refused, with data/.lock named and what it is, and nothing is
// changed on either side of a link.
TEST(FolderLockTest, ALockThatIsNotAPlainFileStopsEveryStartUntouched) {
    test::GameDir dir;
    const fs::path lock = dir.path() / "data/.lock";
    // Beside the game's folder and not in it, since the point is a link that leads out. The test
    // therefore removes it itself at the end.
    const fs::path outside = dir.path().string() + "-outside";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"a link to a file outside", [&] { std::ofstream(outside) << "theirs"; fs::create_symlink(outside, lock); },
         "is a link, not a plain file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", lock); }, "is a link, not a plain file"},
        {"a dangling link", [&] { fs::create_symlink(outside, lock); }, "is a link, not a plain file"},
        {"a folder", [&] { fs::create_directory(lock); }, "is a folder, not a plain file"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "is a special file"},
    };
    for (const Case& c : cases) {
        // Removing a link takes the link and not its target, so both paths are cleared on their
        // own. This also makes the third case dangle: its target has just been removed.
        fs::remove(lock);
        fs::remove(outside);
        c.make();
        // Kind and target are noted before the locks are tried, and `symlink_status` looks at the
        // link itself. Opening the lock for writing through a link could create or empty a file
        // elsewhere; the checks after the locks would show it.
        const auto kind = fs::symlink_status(lock).type();
        const bool outside_was_there = fs::exists(outside);
        FolderLock first;
        FolderLock second;  // two games at once: neither may run
        for (const FolderLock* l : {&first, &second}) {
            EXPECT_EQ(l->state(), FolderLock::State::Unusable) << c.name;
            EXPECT_TRUE(l->problem().starts_with(std::string("data/.lock ") + c.says)) << c.name << ": " << l->problem();
        }
        EXPECT_EQ(fs::symlink_status(lock).type(), kind) << c.name;
        EXPECT_EQ(fs::exists(outside), outside_was_there) << c.name << ": made or removed through the link";
        if (outside_was_there) {
            std::ifstream in(outside);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs") << c.name;
        }
    }
    fs::remove(lock);
    fs::remove(outside);
}

// A lock file the player cannot open for writing, or cannot make in a data
// folder they cannot write. Root opens any file, so the start is tried as the
// unprivileged user "nobody" when the tests run as root.
TEST(FolderLockTest, ALockThePlayerCannotWriteOrMakeStopsTheStart) {
    test::GameDir dir;
    const bool root = ::geteuid() == 0;
    // The unprivileged child has to read and enter the game's folder, or it would be stopped there
    // and never get as far as the lock.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    struct Case {
        const char* name;
        bool lock_there;
        const char* says;
        const char* advice;  // what the player is told to do
    };
    const Case cases[] = {
        {"a lock file the player may not write", true, "data/.lock cannot be opened for writing (Permission denied)",
         "Remove it and start again"},
        // Nothing to remove there: the folder is read-only.
        {"no lock file, in a data folder the player may not write", false,
         "data/.lock cannot be created (Permission denied): the folder data is read-only",
         "Make it writable (or start the game in a folder you may write to) and start again."},
    };
    for (const Case& c : cases) {
        fs::remove(dir.path() / "data/.lock");
        if (c.lock_there) std::ofstream(dir.path() / "data/.lock");
        // Owned by root, as the test runs: read-only for anyone else.
        if (!root) ::chmod(c.lock_there ? "data/.lock" : "data", 0555);
        // The lock is tried in a child because giving up root cannot be undone. A failed check in
        // the child would not reach the parent's test result, so what it saw comes back as text.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            ::alarm(20);
            // The group goes first: once the user is changed, the process no longer has the right
            // to change its group.
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            FolderLock lock;
            // Sent as the state's number, a space and the problem's text. The parent builds the
            // same prefix from `Unusable` and compares.
            const std::string seen = std::to_string(static_cast<int>(lock.state())) + " " + lock.problem();
            ::_exit(::write(fds[1], seen.data(), seen.size()) < 0 ? 3 : 0);
        }
        ::close(fds[1]);
        std::string seen;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::chmod("data", 0755);
        // Checked after the data folder was made writable again, because a failed ASSERT leaves
        // the test on the spot and the folder still has to be cleaned up.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": the child failed, " << status;
        const std::string unusable = std::to_string(static_cast<int>(FolderLock::State::Unusable)) + " ";
        EXPECT_TRUE(seen.starts_with(unusable + c.says)) << c.name << ": " << seen;
        EXPECT_NE(seen.find(c.advice), std::string::npos) << c.name << ": " << seen;
        // Telling the player to remove a lock that does not exist would lead nowhere, so that
        // advice must not appear in this case.
        if (!c.lock_there) {
            EXPECT_EQ(seen.find("Remove it"), std::string::npos) << c.name << ": " << seen;
        }
        EXPECT_EQ(fs::exists(dir.path() / "data/.lock"), c.lock_there) << c.name;
    }
}

// The save files, each with content that parses but that its loader refuses.
struct SaveKind {
    const char* path;
    // Must stay valid JSON: content that does not parse is another case, added separately in the
    // test that uses this table.
    const char* refused;
};
constexpr SaveKind kSaveKinds[] = {
    {"data/users/user.json", "{\"not\": \"a list\"}"},
    {"data/users/purchased_apps.json", "[1]"},
    {"data/videos.json", "[]"},
    {"data/keywords.json", "[\"only one\"]"},
    {"data/stocks/crapple.json", "[[1], [0, 1]]"},
};

// A folder_state without the lines of `path` and of the file it was kept as.
std::string without(const std::string& state, const std::string& path, const std::string& kept) {
    // The colon and space after the path keep the comparison sharp: the line of a .bak file does
    // not match and stays in, so a changed copy is still noticed.
    std::string out;
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with(path + ": ") && (kept.empty() || !line.starts_with(kept + ": "))) out += line + "\n";
    return out;
}

TEST(RecoveryTest, WithoutAUsableCopyTheDamagedFileIsSetAsideAndTheFileStartsAfresh) {
    struct Case {
        std::string path;
        Damage damage;
        std::string copy;  // "" for none
        std::string copy_says = "";
    };
    std::vector<Case> cases;
    // Six cases for each of the five files, thirty in all: four kinds of damage without a copy,
    // then a torn file with a copy of the wrong shape and one with a copy that is cut off.
    for (const auto& kind : kSaveKinds) {
        for (const Damage d : {Damage::Torn, Damage::Folder, Damage::Fifo, Damage::Missing}) cases.push_back({kind.path, d, ""});
        // A last good copy that would not load is no way back either.
        cases.push_back({kind.path, Damage::Torn, kind.refused, std::string(kind.path) + ".bak: "});
        cases.push_back({kind.path, Damage::Torn, "[1, 2", std::string(kind.path) + ".bak: is not valid JSON: it is cut off"});
    }
    for (const auto& c : cases) {
        const std::string name = c.path + " damage " + std::to_string(static_cast<int>(c.damage)) + " copy " + c.copy;
        test::Seams seams;
        test::GameDir dir;
        damage(dir.path() / c.path, c.damage);
        if (!c.copy.empty()) dir.write(c.path + ".bak", c.copy);
        const std::string before = folder_state(dir.path());
        test::ChooserSeam chooser(0);
        // This recovery checks a copy before offering it. A bad one must therefore lead to the
        // fresh start button, with the reason in the box, and not to a restore that fails.
        Recovery recovery = save_recovery();
        testing::internal::CaptureStderr();
        EXPECT_EQ(test::start_with_recovery(recovery), "started") << name;
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(chooser.asked.size(), 1u) << name;
        EXPECT_EQ(chooser.buttons, (std::vector<std::string>{kStartAfreshButton, kQuitButton})) << name;
        std::string box = chooser.asked[0];
        std::replace(box.begin(), box.end(), '\n', ' ');  // the box's own line breaks
        EXPECT_TRUE(box.starts_with(c.path + ": ")) << box;
        // The JSON library's own exception text starts this way; the player should get plain words
        // instead.
        EXPECT_EQ(box.find("json.exception"), std::string::npos) << box;
        if (c.copy.empty()) EXPECT_NE(box.find("There is no last good copy"), std::string::npos) << box;
        else EXPECT_NE(box.find("Its last good copy cannot be used either: " + c.copy_says), std::string::npos) << box;
        // The file holds what a new game holds; the damaged one is kept, named in the box.
        EXPECT_EQ(dir.read(c.path), fresh_save(c.path).value().content) << name;
        if (c.damage == Damage::Missing) {
            EXPECT_EQ(recovery.kept_as, "") << name;
        } else {
            EXPECT_TRUE(recovery.kept_as.starts_with(c.path + ".damaged-")) << recovery.kept_as;
            EXPECT_NE(box.find("keeps the damaged file as " + recovery.kept_as), std::string::npos) << box;
            EXPECT_NE(told.find(recovery.kept_as), std::string::npos) << told;
            const auto kept = fs::symlink_status(dir.path() / recovery.kept_as);
            EXPECT_EQ(fs::is_directory(kept), c.damage == Damage::Folder) << name;
            EXPECT_EQ(fs::is_fifo(kept), c.damage == Damage::Fifo) << name;
            if (c.damage == Damage::Torn) {
                EXPECT_EQ(dir.read(recovery.kept_as), "[0, 1, 2, \"thr") << name;
            }
        }
        // Nothing else was touched: the start itself writes no save.
        EXPECT_EQ(without(folder_state(dir.path()), c.path, recovery.kept_as), without(before, c.path, "")) << name;
    }
}

TEST(RecoveryTest, TheFreshFilesAreTheSeedFilesAGameShipsWith) {
    const fs::path seed = fs::path(QC_ASSET_DIR) / "seed";
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(seed / "data")) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), seed).string();
        // The preferences never stop a start (defaults stand in for a damaged file): nothing to start afresh.
        if (rel == kPreferencesFile) continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The extra parentheses matter: without them the line would declare a function instead of
        // building a string.
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        const auto fresh = fresh_save(rel);
        ASSERT_TRUE(fresh.has_value()) << rel;
        EXPECT_EQ(fresh->content, content) << rel;
        ++files;
    }
    size_t offered = 0;
    // The other direction: the loop showed that each seed has a fresh version, and equal numbers
    // rule out a fresh file that is offered but not shipped.
    for (const SaveFile& row : save_files())
        if (!row.fresh_meaning.empty()) offered += row.paths.size();
    EXPECT_EQ(static_cast<size_t>(files), offered);
    // Near misses that must be refused: the lock, a copy, a history with an empty name and one in
    // a deeper folder.
    for (const char* other : {"data/.lock", "data/users/user.json.bak", "data/stocks/.json", "data/stocks/a/b.json"})
        EXPECT_FALSE(fresh_save(other).has_value()) << other;
}

// The table of save files is what the seed tree ships, what the fuzz targets
// are built from, and what the start sweeps: a row and its seeds go together.
TEST(SaveFilesTest, EveryRowIsASeedFileAndEverySeedFileARow) {
    const fs::path seed = fs::path(QC_ASSET_DIR) / "seed";
    size_t paths = 0;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            ++paths;
            std::ifstream in(seed / path, std::ios::binary);
            ASSERT_TRUE(in) << path << ": no seed file";
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), row.fresh) << path;
            // Compares addresses, so the lookup has to return the row of the shared table itself,
            // and `save_files()` must not hand out a new table at each call.
            EXPECT_EQ(save_file_of(path), &row) << path;
        }
    size_t seeds = 0;
    for (const auto& e : fs::recursive_directory_iterator(seed / "data")) {
        if (!e.is_regular_file()) continue;
        ++seeds;
        EXPECT_NE(save_file_of(fs::relative(e.path(), seed).string()), nullptr) << e.path() << ": in no row";
    }
    // Catches a path listed twice: it would find its seed both times and pass the checks above,
    // but the totals would differ.
    EXPECT_EQ(seeds, paths);
}

TEST(SaveFilesTest, EveryFuzzedRowHasSeedsAndEverySeedFolderARow) {
    const fs::path corpus = fs::path(QC_FUZZ_DIR) / "corpus";
    for (const SaveFile& row : save_files()) {
        if (!row.fuzzed) continue;
        EXPECT_TRUE(fs::is_directory(corpus / row.name) && !fs::is_empty(corpus / row.name)) << row.name;
    }
    // The folder's name is the link between seeds and table, so renaming a row means renaming its
    // folder as well.
    for (const auto& e : fs::directory_iterator(corpus)) {
        const SaveFile* row = save_file_named(e.path().filename().string());
        EXPECT_TRUE(row && row->fuzzed) << e.path() << ": seeds of no fuzzed save file";
    }
}

TEST(SaveFilesTest, TheStartSweepsTheTemporariesOfEveryFileAndItsCopy) {
    test::Seams seams;
    test::GameDir dir;
    std::vector<std::string> temporaries;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            const fs::path p(path);
            for (const std::string& name : {p.filename().string(), p.filename().string() + ".bak"}) {
                // Same shape as an unfinished replace leaves behind: a dot, the target's name and
                // a six-character ending.
                temporaries.push_back((p.parent_path() / ("." + name + ".k1LL3d")).string());
                dir.write(temporaries.back(), "half");
            }
        }
    // Building the progress is enough to trigger the sweep; no game is needed.
    Progress s;
    for (const std::string& t : temporaries) EXPECT_FALSE(dir.exists(t)) << t;
}

TEST(SaveFilesTest, TheRoundResetWritesEveryRowThatResets) {
    test::Seams seams;
    test::GameDir dir;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) dir.write(path, row.name == "user" ? "[]" : row.fresh);
    Progress s;
    // Makes the list of bought apps differ from its fresh content once saved. The histories below
    // are changed for the same reason: a reset that skipped a file still holding its fresh text
    // would go unnoticed.
    s.apps_bought_this_round = {kChannelName};
    ASSERT_TRUE(s.save());
    for (const char* brand : {"abibos", "poopsi"}) dir.write(stock_history_path(brand), "[[0, 5], [0, 1]]");
    dir.write(kKeywordsFile, "[\"bear\", \"poop\"]");
    ASSERT_TRUE(s.reset_round());
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            // The user's file is the exception among the rows: what it holds after a reset depends
            // on the progress, so it is compared with `reset_list()`. Rows marked `reset` go back
            // to their fresh text, and the others must merely still have content.
            if (row.name == "user") EXPECT_EQ(dir.read(path), to_json(s.reset_list())) << path;
            else if (row.reset) EXPECT_EQ(dir.read(path), row.fresh) << path;
            else EXPECT_NE(dir.read(path), "") << path;
        }
    EXPECT_EQ(dir.read(kKeywordsFile), "[\"bear\", \"poop\"]") << "the keywords are not the round's";
}

TEST(RecoveryTest, AFreshFileTheDiskRefusesLeavesTheDamagedOneInPlace) {
    test::Seams seams;
    test::GameDir dir;
    damage(dir.path() / "data/users/user.json", Damage::Torn);
    const std::string before = folder_state(dir.path());
    FailingOps ops;
    // `step` keeps its default, so the fresh file fails before anything is written. The damaged
    // file must still be in its place, or put back there, by the time the start gives up with the
    // first error.
    ops.failing = true;
    UseOps use(&ops);
    test::ChooserSeam chooser(0);
    Recovery recovery = save_recovery();
    testing::internal::CaptureStderr();
    const std::string ended = test::start_with_recovery(recovery);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended.starts_with("data/users/user.json: is not valid JSON")) << ended;
    EXPECT_NE(told.find("data/users/user.json: "), std::string::npos) << told;
    EXPECT_EQ(folder_state(dir.path()), before);
}

// ---------------------------------------------------------------- video pictures and the last good copy

// Fails the replace of the video map's last good copy only.
struct FailingMapCopy final : FileOps {
    // On from the start, so a test that wants a good copy first has to switch it off for that
    // save.
    bool failing = true;
    int failures = 0;
    int make_temporary(char* t) override {
        // The template holds the target's name, so the copy can be told from the map itself: the
        // map's own temporary has no ".bak" in it and goes through.
        if (failing && std::string(t).find("videos.json.bak") != std::string::npos) {
            ++failures;
            errno = ENOSPC;
            return -1;
        }
        return FileOps::make_temporary(t);
    }
};

// data/videos.json with a video that has lived `age` seconds for each id,
// and their pictures.
void store_videos(const test::GameDir& dir, double now, const std::vector<std::pair<std::string, double>>& videos) {
    VideoMap map;
    for (const auto& [id, age] : videos) {
        VideoRecord r;
        r.save_path = post_picture_path(id);
        r.range = {0, 6, 6, 12};
        // Age is turned into a posting time by counting back from the given moment, so a video of
        // 700 s is posted at now - 700.
        r.posted = now - age;
        r.brand = "poopsi";
        map.emplace_back(id, r);
        // `copy_file` throws when the target exists, so an id can be stored only once in the same
        // folder. Only the map and the pictures are made; a test that needs the last good copy
        // writes it itself.
        fs::copy_file(dir.path() / "images/quibbet.png", dir.path() / post_picture_path(id));
    }
    dir.write(kVideosFile, to_json(video_map_to_json(map)));
}

TEST(LastGoodCopyTest, APictureStaysWhileTheLastGoodCopyStillListsItsVideo) {
    test::Seams seams;
    test::GameDir dir;
    // The first video is old enough to expire at the next call and the second is not, so one
    // remains.
    store_videos(dir, seams.clock.t, {{"000001", 700}, {"000002", 10}});
    FailingMapCopy ops;
    UseOps use(&ops);
    {
        Main m;
        // First a save with the copy working, so that it lists both videos; from then on the copy
        // is refused and falls behind the map.
        ops.failing = false;
        ASSERT_TRUE(m.progress.save());
        ops.failing = true;
        m.game->apps->channel->expire_video_and_reweigh_stocks();
        ASSERT_EQ(m.game->apps->channel->videos.posted.size(), 1u);
        // A refused copy does not make the save a failure, since the map itself is safely written.
        // The one thing held back is the removal of the picture.
        EXPECT_TRUE(m.progress.save()) << "the map itself is saved";
        EXPECT_EQ(ops.failures, 1);
        EXPECT_EQ(dir.read(kVideosFile).find("000001"), std::string::npos);
        EXPECT_NE(dir.read("data/videos.json.bak").find("000001"), std::string::npos);
        EXPECT_TRUE(dir.exists("images/posts/000001.png")) << "the last good copy still lists its video";
        // Killed here, with the copy still behind.
    }
    {
        Main m;  // the start's sweep of pictures no video owns
        EXPECT_TRUE(dir.exists("images/posts/000001.png")) << "swept while the last good copy lists it";
    }
    // The map is damaged now: its last good copy comes back whole, picture and all.
    damage(dir.path() / kVideosFile, Damage::Torn);
    test::ChooserSeam chooser(0);
    Recovery recovery = save_recovery();
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::start_with_recovery(recovery), "started");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(chooser.buttons.at(0), kRestoreButton);
    EXPECT_NE(dir.read(kVideosFile).find("000001"), std::string::npos);
    // An empty notice is the real proof: nothing had to be left out of the restored map, because
    // the picture had been kept for it.
    EXPECT_EQ(recovery.notice, "");
}

TEST(LastGoodCopyTest, APictureGoesOnceTheLastGoodCopyNoLongerListsItsVideo) {
    test::Seams seams;
    test::GameDir dir;
    // Two expired videos for two rounds of expiry and saving. The first save cannot refresh the
    // copy; the second can, and has to clear the picture held back by the first as well.
    store_videos(dir, seams.clock.t, {{"000001", 700}, {"000002", 800}, {"000003", 10}});
    FailingMapCopy ops;
    UseOps use(&ops);
    {
        Main m;
        DoZizeApp& channel = *m.game->apps->channel;
        channel.expire_video_and_reweigh_stocks();
        ASSERT_TRUE(m.progress.save());  // the copy is refused: 000001 stays
        ops.failing = false;
        channel.expire_video_and_reweigh_stocks();
        ASSERT_TRUE(m.progress.save());  // the copy is refreshed: both go
        EXPECT_FALSE(dir.exists("images/posts/000001.png")) << "kept after the copy dropped it";
        EXPECT_FALSE(dir.exists("images/posts/000002.png"));
        EXPECT_TRUE(dir.exists("images/posts/000003.png"));
    }
    // A picture left behind by a run that ended before the copy caught up
    // goes at the first start after it did.
    store_videos(dir, seams.clock.t, {{"000004", 10}});
    dir.write("data/videos.json.bak", dir.read(kVideosFile));
    // A picture in neither the map nor the copy, next to one that is in both, so the sweep has
    // something to take and something to leave.
    fs::copy_file(dir.path() / "images/quibbet.png", dir.path() / "images/posts/000005.png");
    {
        Main m;
        EXPECT_TRUE(dir.exists("images/posts/000004.png"));
        EXPECT_FALSE(dir.exists("images/posts/000005.png")) << "no map and no copy lists it";
    }
}

TEST(LastGoodCopyTest, NoPictureIsSweptWhileADamagedMapIsKeptAside) {
    test::Seams seams;
    test::GameDir dir;
    fs::copy_file(dir.path() / "images/quibbet.png", dir.path() / "images/posts/000001.png");
    // The picture is in no map and no copy, but its id is in a map set aside as damaged. While
    // such a file exists the sweep has to hold off; once it is removed, the next start takes the
    // picture.
    dir.write("data/videos.json.damaged-20270115-080000", "{\"000001\": [\"images/posts/000001.png\", 0");
    { Main m; }
    EXPECT_TRUE(dir.exists("images/posts/000001.png")) << "the player may mend the kept map and put it back";
    fs::remove(dir.path() / "data/videos.json.damaged-20270115-080000");
    { Main m; }
    EXPECT_FALSE(dir.exists("images/posts/000001.png"));
}

TEST(RecoveryTest, ARestoredMapLeavesOutTheVideosWhosePictureIsGone) {
    test::Seams seams;
    test::GameDir dir;
    store_videos(dir, seams.clock.t, {{"000001", 10}, {"000002", 20}, {"000003", 30}});
    // Kept in memory to show at the end that leaving videos out changed the restored map and not
    // the copy it came from.
    const std::string copy = dir.read(kVideosFile);
    dir.write("data/videos.json.bak", copy);
    fs::remove(dir.path() / "images/posts/000001.png");
    fs::remove(dir.path() / "images/posts/000003.png");
    damage(dir.path() / kVideosFile, Damage::Torn);
    test::ChooserSeam chooser(0);
    Recovery recovery = save_recovery();
    testing::internal::CaptureStderr();
    EXPECT_EQ(test::start_with_recovery(recovery), "started");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chooser.buttons.at(0), kRestoreButton);
    const Json map = read_json_file(kVideosFile);
    // Three videos less the two whose pictures were removed. One missing picture must not cost the
    // player the videos that are still whole.
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.contains("000002")) << map;
    EXPECT_EQ(recovery.notice, "data/videos.json: videos 000001, 000003 were left out: their pictures are gone");
    EXPECT_NE(told.find(recovery.notice), std::string::npos) << told;
    EXPECT_EQ(dir.read("data/videos.json.bak"), copy) << "the copy stays as it was until a save refreshes it";
}

// Every JSON kind in every place of every save file: the loaders answer each
// with a message naming the file in plain words, never the library's own
// exception, whatever the value's type.
TEST(RecoveryTest, EveryValueOfTheWrongKindIsAPlainMessage) {
    // The last three fail in the parser already: a number beyond the range of a double, a lone
    // surrogate and an unknown escape. The rest parse and test the loaders' own checks of kind and
    // range.
    const std::vector<std::string> values = {"null", "true", "0", "-1", "1.5", "\"x\"", "[]", "{}", "[null]", "{\"a\": null}",
                                             "18446744073709551615", "-1e300", "1e999", "\"\\ud800\"", "\"\\q\""};
    const std::string user = R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])";
    const std::string video = R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"]})";
    struct Place {
        const char* path;
        std::string good;
    };
    const Place places[] = {{"data/users/user.json", user},
                            {"data/users/purchased_apps.json", R"(["DoZize", "Stock Market"])"},
                            {"data/videos.json", video},
                            {"data/keywords.json", R"(["poop", "bear"])"},
                            {"data/stocks/crapple.json", "[[0, 150], [0, 1]]"}};
    // Runs the loader that belongs to the path. The user's file and the bought apps have none
    // called directly here, so building a `Progress` reads them.
    const auto load = [](const std::string& path) {
        if (path == kVideosFile) video_map_from_json(read_json_file(path), path);
        else if (path == kKeywordsFile) read_keywords(path);
        else if (path.starts_with("data/stocks/")) check_history_file(path);
        else Progress s;
    };
    test::Seams seams;
    test::GameDir dir;
    for (const auto& [path, good] : places) {
        // Each value in place of the whole file and of each number, text or list in it.
        std::vector<std::string> texts;
        for (const auto& v : values) texts.push_back(v);
        // Looks for places where a value starts, by its first character. Closing quotes and digits
        // inside a text can match too; the garbled texts they give are simply more bad input for
        // the same check.
        for (size_t k = 0; k < good.size(); ++k) {
            const char c = good[k];
            if (!(c == '"' || c == '[' || c == '-' || (c >= '0' && c <= '9') || c == 'f')) continue;
            // Keeps a number in one piece: "25" is replaced from its 2 and not again from its 5,
            // and "1.5" and "-1" count as one value each.
            if (k > 0 && ((good[k - 1] >= '0' && good[k - 1] <= '9') || good[k - 1] == '.' || good[k - 1] == '-')) continue;
            // The extent of the value starting at k.
            size_t end = k;
            // In ["poop", "bear"] with k = 1, the closing quote is at 6 and `end` becomes 7, so
            // the value null gives [null, "bear"].
            if (c == '"') end = good.find('"', k + 1) + 1;
            else if (c == '[') {
                // Brackets are counted to find the one that closes this list. In [[0, 150], [0,
                // 1]] with k = 1, the depth returns to 0 at index 8 and `end` becomes 9, which
                // leaves the second pair as it is.
                int depth = 0;
                for (end = k; end < good.size(); ++end) {
                    if (good[end] == '[') ++depth;
                    if (good[end] == ']' && --depth == 0) break;
                }
                ++end;
            } else {
                while (end < good.size() && good[end] != ',' && good[end] != ']' && good[end] != '}') ++end;
            }
            for (const auto& v : values) texts.push_back(good.substr(0, k) + v + good.substr(end));
        }
        // Guards the scan itself: 15 values for the whole file and 15 for each place found, so
        // more than 60 texts means at least four places. A scan that found nothing would otherwise
        // pass in silence.
        EXPECT_GT(texts.size(), 4 * values.size()) << path;
        for (const auto& text : texts) {
            dir.write(path, text);
            // Loading without an error is fine as well, since some replacements are legal, such as
            // 0 for another number. What is tested is the form of the refusal when there is one.
            try {
                load(path);
            } catch (const GameError& e) {
                const std::string msg = e.what();
                EXPECT_TRUE(msg.starts_with(std::string(path) + ": ")) << text << " -> " << msg;
                EXPECT_EQ(msg.find("json.exception"), std::string::npos) << text << " -> " << msg;
            } catch (const std::exception& e) {
                // Reported without stopping, so one run lists all the texts that get past the
                // loaders' own errors.
                ADD_FAILURE() << path << ": " << text << " -> not a GameError: " << e.what();
            }
        }
        // Put back before the next file's turn, because one loader may read several saves and
        // would otherwise trip over this one.
        dir.write(path, good);
    }
}

}  // namespace
}  // namespace qc

