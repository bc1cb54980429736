// The preferences file: remembered across starts, with members of other
// versions kept; a missing or damaged file never stops the game, and what
// the game could not read it never overwrites.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/preferences.h"
#include "model/progress.h"
#include "platform/saves.h"
#include "platform/paths.h"
#include "test_support.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

// Pairs the loaded settings with what their constructor printed, so a test can check a value and
// the message that explains it from a single start.
struct Read {
    Preferences prefs;
    std::string said;  // on stderr
};

// Acts as one start of the game. The capture has to begin before the constructor, which is where
// the messages are printed, and it ends here because gtest allows one stderr capture at a time: a
// caller can then open its own around save().
Read read_preferences() {
    testing::internal::CaptureStderr();
    Preferences p(kPreferencesFile);
    return {std::move(p), testing::internal::GetCapturedStderr()};
}

// Returns bare names, so callers put "data/" in front to read one. A folder counts as well as a
// file, which the case of a folder in the file's place needs. The directory's order is
// unspecified; callers take element 0 after checking that it is alone.
std::vector<std::string> kept_aside(const test::GameDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path() / "data"))
        if (e.path().filename().string().starts_with("preferences.json.damaged-"))
            out.push_back(e.path().filename().string());
    return out;
}

TEST(Preferences, RememberedAcrossStartsWithOtherMembersKept) {
    test::Seams seams;
    test::GameDir dir;
    // A later version's member, and the game's own in another order.
    dir.write(kPreferencesFile, R"({"window": {"width": 1600, "height": 800}, "volume": 30, "sound": false})");
    // The file holds neither "reduced_motion" nor anything the game must complain about: a missing
    // member takes its default without a word on stderr.
    Read r = read_preferences();
    EXPECT_EQ(r.said, "");
    EXPECT_FALSE(r.prefs.sound_on);
    EXPECT_EQ(r.prefs.volume, 30);
    EXPECT_FALSE(r.prefs.reduced_motion);
    // Sound off silences the output but leaves the chosen volume at 30, so switching the sound on
    // again brings the old level back. With sound on, further down, output_volume() is the volume
    // itself, 90.
    EXPECT_EQ(r.prefs.output_volume(), 0);
    r.prefs.sound_on = true;
    r.prefs.reduced_motion = true;
    r.prefs.volume = 90;
    ASSERT_TRUE(r.prefs.save());
    // Members already in the file keep their place and get new values; one that was not there goes
    // to the end. So "volume" stays ahead of "sound", "window" passes through untouched and
    // "reduced_motion" comes last.
    EXPECT_EQ(dir.read(kPreferencesFile),
              R"({"window": {"width": 1600, "height": 800}, "volume": 90, "sound": true, "reduced_motion": true})");
    const Read again = read_preferences();
    EXPECT_EQ(again.said, "");
    EXPECT_TRUE(again.prefs.sound_on);
    EXPECT_EQ(again.prefs.volume, 90);
    EXPECT_TRUE(again.prefs.reduced_motion);
    EXPECT_EQ(again.prefs.output_volume(), 90);
    EXPECT_EQ(dir.read(backup_path(kPreferencesFile)), dir.read(kPreferencesFile)) << "its last good copy";
}

TEST(Preferences, AMissingFileStartsFromTheDefaultsWithOneLine) {
    test::Seams seams;
    test::GameDir dir;
    fs::remove(dir.path() / kPreferencesFile);
    Read r = read_preferences();
    // The whole of stderr is compared, so a second line or a changed word fails here. Other tests
    // search for a fragment instead.
    EXPECT_EQ(r.said, "quibbet-clicker: data/preferences.json: missing; the settings start from their defaults\n");
    EXPECT_TRUE(r.prefs.sound_on);
    EXPECT_EQ(r.prefs.volume, Preferences::kDefaultVolume);
    EXPECT_FALSE(r.prefs.reduced_motion);
    EXPECT_FALSE(dir.exists(kPreferencesFile)) << "reading writes nothing";
    r.prefs.reduced_motion = true;
    ASSERT_TRUE(r.prefs.save());
    // Without a file to keep the order of, the members come in the game's own order. The 70 is
    // kDefaultVolume written out, so a changed default has to be changed here too. Nothing was
    // there to be set aside, hence the empty list below.
    EXPECT_EQ(dir.read(kPreferencesFile), R"({"sound": true, "volume": 70, "reduced_motion": true})");
    EXPECT_TRUE(kept_aside(dir).empty());
}

TEST(Preferences, ADamagedFileIsNamedKeptAndNeverOverwritten) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // none: a folder in the file's place
        const char* problem;                 // in the line on stderr
    };
    // The column in the nested case can be counted: the text before the first bracket takes 25
    // characters and the outer object is level 1, so the 512th bracket opens level 513, one too
    // many, at column 25 + 512 = 537. Changing the members in front of "junk" moves that number.
    const std::vector<Case> cases{
        {"cut short", R"({"sound": fal)", "not valid JSON"},
        {"empty", "", "is empty"},
        {"a list", "[true, 70, false]", "is not a JSON object of settings"},
        {"a member nested 600 deep", R"({"sound": false, "junk": )" + std::string(600, '[') + std::string(600, ']') + "}",
         "nested more than 512 deep, at line 1, column 537"},
        {"a folder", std::nullopt, "is a folder"},
    };
    // Each kind of damage runs twice, since the source of the settings depends on the copy while
    // the handling of the damaged file does not. Every run gets a new folder, so files kept aside
    // by an earlier run cannot be counted.
    for (const bool with_copy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (with_copy ? ", with a last good copy" : ""));
            test::Seams seams;
            test::GameDir dir;
            // The path has to be free first: create_directory cannot put a folder where a file
            // already stands.
            fs::remove(dir.path() / kPreferencesFile);
            if (c.content) dir.write(kPreferencesFile, *c.content);
            else fs::create_directory(dir.path() / kPreferencesFile);
            // The copy's sound and volume differ from the defaults true and 70, so the checks
            // below can tell which source was used. "zoom" is a member the game does not know and
            // shows that those come from the copy too.
            if (with_copy) dir.write(backup_path(kPreferencesFile), R"({"sound": false, "volume": 40, "zoom": 2})");
            Read r = read_preferences();
            EXPECT_NE(r.said.find("data/preferences.json: "), std::string::npos) << r.said;
            EXPECT_NE(r.said.find(c.problem), std::string::npos) << r.said;
            EXPECT_EQ(std::count(r.said.begin(), r.said.end(), '\n'), 1) << r.said;
            // Nothing of the damaged file is taken: its last good copy, or the defaults.
            EXPECT_EQ(r.prefs.sound_on, !with_copy);
            // The cut-short and the nested case both begin with a readable "sound", yet its value
            // must not leak through: either the copy's 40 and false are seen, or the default
            // volume and true.
            EXPECT_EQ(r.prefs.volume, with_copy ? 40 : Preferences::kDefaultVolume);
            EXPECT_FALSE(r.prefs.reduced_motion);
            EXPECT_NE(r.said.find(with_copy ? "its last good copy data/preferences.json.bak is used"
                                            : "the settings start from their defaults"),
                      std::string::npos)
                << r.said;
            EXPECT_TRUE(kept_aside(dir).empty()) << "reading moves nothing";
            // The first change keeps the damaged file aside, whole, and writes a fresh one.
            r.prefs.volume = 10;
            // The message about the kept file belongs to save(), not to the start, so it needs a
            // capture of its own.
            testing::internal::CaptureStderr();
            ASSERT_TRUE(r.prefs.save());
            const std::string said = testing::internal::GetCapturedStderr();
            const auto aside = kept_aside(dir);
            // An ASSERT rather than an EXPECT, because the lines below index aside[0].
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_NE(said.find("it is kept as data/" + aside[0]), std::string::npos) << said;
            // A file is compared byte for byte under its new name; a folder has no text to
            // compare, so it is enough that a folder now stands there.
            if (c.content) EXPECT_EQ(dir.read("data/" + aside[0]), *c.content);
            else EXPECT_TRUE(fs::is_directory(dir.path() / "data" / aside[0]));
            // With a copy the fresh file continues from the copy's text: its order and "zoom"
            // stay, the volume becomes 10 and the missing "reduced_motion" is added. Without one
            // it has the three members a new file starts with.
            EXPECT_EQ(dir.read(kPreferencesFile),
                      with_copy ? R"({"sound": false, "volume": 10, "zoom": 2, "reduced_motion": false})"
                                : R"({"sound": true, "volume": 10, "reduced_motion": false})");
            // Later saves only replace the fresh file.
            r.prefs.volume = 20;
            ASSERT_TRUE(r.prefs.save());
            EXPECT_EQ(kept_aside(dir).size(), 1u);
        }
    }
}

// One bad member costs only itself: it is named, starts from its default and
// the next save writes a good one; the other members, the game's and the
// unknown ones, are taken as they are. Nothing is kept aside: the file is read.
TEST(Preferences, ABadMemberCostsOnlyItself) {
    // One file with one bad member: what a start must say and take from it, and the exact text of
    // the save that follows.
    struct Case {
        const char* what;
        const char* content;
        const char* problem;  // the one line on stderr
        bool sound;
        int volume;
        bool reduced_motion;
        const char* saved;  // the next save, after the volume is set to 10
    };
    // A refused member loses its place and returns at the end with its default or new value, while
    // good members stay where they were. In the second case "volume": 300 leaves the front and 10
    // is written last. A refused window is dropped and not written back, as a default window is
    // left out of the file.
    const Case cases[] = {
        {"a flag of another kind", R"({"sound": "off", "volume": 20, "zoom": [2, {"a": 1}]})",
         "data/preferences.json: \"sound\" is neither true nor false; it starts from its default", true, 20, false,
         R"({"volume": 10, "zoom": [2, {"a": 1}], "sound": true, "reduced_motion": false})"},
        {"a volume out of range", R"({"volume": 300, "reduced_motion": true, "sound": false})",
         "data/preferences.json: \"volume\" is 300, outside 0..100; it starts from its default", false, 70, true,
         R"({"reduced_motion": true, "sound": false, "volume": 10})"},
        {"a real volume", R"({"volume": 50.5, "sound": false})", "\"volume\" is 50.5, not a whole number", false, 70,
         false, R"({"sound": false, "volume": 10, "reduced_motion": false})"},
        {"a window too large", R"({"sound": false, "volume": 30, "reduced_motion": true, "window": {"width": 30000, "height": 30000}, "zoom": 2})",
         "data/preferences.json: \"window\" \"width\" is 30000, outside 0..16384; it starts from its default", false, 30,
         true, R"({"sound": false, "volume": 10, "reduced_motion": true, "zoom": 2})"},
        {"a window of another kind", R"({"window": "big", "volume": 40})", "\"window\" is not a JSON object", true, 40,
         false, R"({"volume": 10, "sound": true, "reduced_motion": false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Seams seams;
        test::GameDir dir;
        dir.write(kPreferencesFile, c.content);
        // The copy's volume of 90 matches no expected volume below, so a start that fell back to
        // the copy for a single bad member would be noticed.
        const std::string copy = R"({"sound": true, "volume": 90})";
        dir.write(backup_path(kPreferencesFile), copy);
        Read r = read_preferences();
        EXPECT_NE(r.said.find(c.problem), std::string::npos) << r.said;
        EXPECT_EQ(std::count(r.said.begin(), r.said.end(), '\n'), 1) << r.said;
        // This flag stands for a file that could not be read at all. It must stay false here, or
        // the next save would move a usable file aside.
        EXPECT_FALSE(r.prefs.damaged);
        EXPECT_EQ(r.prefs.sound_on, c.sound);
        EXPECT_EQ(r.prefs.volume, c.volume);
        EXPECT_EQ(r.prefs.reduced_motion, c.reduced_motion);
        // One side out of range costs the window as a whole: it goes back to the default
        // placement.
        EXPECT_EQ(r.prefs.window, WindowPlacement{});
        EXPECT_EQ(dir.read(kPreferencesFile), c.content) << "reading writes nothing";
        r.prefs.volume = 10;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(r.prefs.save());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(kept_aside(dir).empty());
        EXPECT_EQ(dir.read(kPreferencesFile), c.saved);
        EXPECT_EQ(dir.read(backup_path(kPreferencesFile)), c.saved) << "a file read whole becomes the copy";
        // The complaint is made once. The save has replaced the bad member, so the next start has
        // nothing to say.
        EXPECT_EQ(read_preferences().said, "");
    }
}

// How numbers are written: a later member, so a file without it stays as it
// was until the player picks a notation; a bad name costs only itself.
TEST(Preferences, TheNotationJoinsTheFileOnceChosen) {
    // Follows one choice of notation through a start, a change and a save; "read" is what the
    // start must take, "chosen" what is set before saving.
    struct Case {
        const char* what;
        const char* content;
        Notation read;
        const char* problem;  // on stderr, or ""
        Notation chosen;      // then saved
        const char* saved;
    };
    // "numbers" is written when the notation is not plain or when the file already had a good one.
    // So plain stays absent from a file without the member, but replaces "grouped" in a file that
    // had it. A refused name counts as absent: "roman" is gone after a save in plain.
    const Case cases[] = {
        {"a file from before it", R"({"sound": true, "volume": 70, "reduced_motion": false})", Notation::Plain, "",
         Notation::Plain, R"({"sound": true, "volume": 70, "reduced_motion": false})"},
        {"chosen", R"({"sound": true, "volume": 70, "reduced_motion": false})", Notation::Plain, "", Notation::Short,
         R"({"sound": true, "volume": 70, "reduced_motion": false, "numbers": "short"})"},
        {"kept", R"({"numbers": "scientific", "volume": 70})", Notation::Scientific, "", Notation::Scientific,
         R"({"numbers": "scientific", "volume": 70, "sound": true, "reduced_motion": false})"},
        {"back to plain stays written", R"({"numbers": "grouped"})", Notation::Grouped, "", Notation::Plain,
         R"({"numbers": "plain", "sound": true, "volume": 70, "reduced_motion": false})"},
        {"an unknown name", R"({"numbers": "roman", "volume": 20})", Notation::Plain,
         "data/preferences.json: \"numbers\" is none of \"plain\", \"grouped\", \"short\" and \"scientific\"; it "
         "starts from its default",
         Notation::Plain, R"({"volume": 20, "sound": true, "reduced_motion": false})"},
        {"another kind", R"({"numbers": 3})", Notation::Plain, "\"numbers\" is none of", Notation::Grouped,
         R"({"sound": true, "volume": 70, "reduced_motion": false, "numbers": "grouped"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Seams seams;
        test::GameDir dir;
        dir.write(kPreferencesFile, c.content);
        Read r = read_preferences();
        EXPECT_EQ(r.prefs.numbers, c.read);
        // An empty problem means stderr must be empty, not that it goes unchecked.
        if (*c.problem) EXPECT_NE(r.said.find(c.problem), std::string::npos) << r.said;
        else EXPECT_EQ(r.said, "");
        r.prefs.numbers = c.chosen;
        ASSERT_TRUE(r.prefs.save());
        EXPECT_EQ(dir.read(kPreferencesFile), c.saved);
        EXPECT_EQ(read_preferences().prefs.numbers, c.chosen) << "what the game writes it reads back";
    }
    EXPECT_EQ(Preferences::fresh_text(), R"({"sound": true, "volume": 70, "reduced_motion": false})")
        << "a new game's file is as it was";
}

// What the game writes, it reads back whole: a window X let grow past what a
// start accepts is remembered at the largest size it does.
TEST(Preferences, AWindowLargerThanAStartAcceptsIsSavedAtTheLargest) {
    test::Seams seams;
    test::GameDir dir;
    Read r = read_preferences();
    r.prefs.sound_on = false;
    r.prefs.volume = 30;
    // Both sides and both positions lie past their limits, one position on the negative side, so
    // clamping is checked in both directions: -5'000'000 must come back as the negative limit, not
    // as zero. The three flags must pass through unchanged.
    r.prefs.window = {30000, 40000, 5'000'000, -5'000'000, true, false, false};
    ASSERT_TRUE(r.prefs.save());
    const Read again = read_preferences();
    EXPECT_EQ(again.said, "");
    EXPECT_FALSE(again.prefs.sound_on);
    EXPECT_EQ(again.prefs.volume, 30);
    const int side = kLargestWindowSide, far = Preferences::kLargestPosition;
    EXPECT_EQ(again.prefs.window, (WindowPlacement{side, side, far, -far, true, false, false}));
    // The stricter check of the whole file must accept it too, not just the forgiving read above.
    EXPECT_NO_THROW(Preferences::check_file(kPreferencesFile));
}

// Runs `body` in a child: a crash there fails the test instead of ending the suite.
void in_child(const std::function<void()>& body) {
    // gtest's failures in the child stay in the child's memory, so its exit status carries them: 1
    // if a check failed, 0 if not. The alarm turns a hang into death by signal after 120 seconds.
    // _exit keeps the child from running on into the remaining tests or the parent's exit
    // handlers.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(120);
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    // A signal, such as the one from an overflowed stack, leaves WIFEXITED false and is named in
    // the message; the exit status means something only after that check.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Every copy, write and free of a value goes a call deeper per level: a member
// nested far deeper than the stack holds is refused before it is built.
TEST(Preferences, ADeeplyNestedMemberIsRefusedNotFollowed) {
    // Builds a file with two good settings and a deep third member. With the object strings and
    // depth 2 the member reads {"a": {"a": 0}}, so the brackets balance and depth is the sole
    // reason to refuse it.
    const auto member = [](const char* open, const char* close, int depth) {
        std::string s = R"({"sound": false, "volume": 30, "junk": )";
        for (int k = 0; k < depth; ++k) s += open;
        s += "0";
        for (int k = 0; k < depth; ++k) s += close;
        return s + "}";
    };
    struct Case {
        const char* what;
        std::string content;
    };
    // All are far beyond the limit of 512. Lists and objects are both tried, since each kind has
    // its own way into a nested value.
    const Case cases[] = {
        {"lists 120000 deep", member("[", "]", 120000)},
        {"lists 40000 deep", member("[", "]", 40000)},
        {"objects 50000 deep", member(R"({"a": )", "}", 50000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and the seams are made inside the child, so the parent's state does not
        // change. A failed ASSERT in the body leaves just the lambda, and in_child still reaches
        // its exit status.
        in_child([&] {
            test::Seams seams;
            test::GameDir dir;
            dir.write(kPreferencesFile, c.content);
            Read r = read_preferences();
            EXPECT_NE(r.said.find("data/preferences.json: holds lists or objects nested more than 512 deep"),
                      std::string::npos)
                << r.said.substr(0, 300);
            // Played on: M and the exit save, and a start again.
            r.prefs.sound_on = !r.prefs.sound_on;
            testing::internal::CaptureStderr();
            EXPECT_TRUE(r.prefs.save());
            testing::internal::GetCapturedStderr();
            // The save must move the refused file aside without parsing it again; the text is
            // compared in full, up to several hundred thousand bytes.
            ASSERT_EQ(kept_aside(dir).size(), 1u);
            EXPECT_EQ(dir.read("data/" + kept_aside(dir)[0]), c.content) << "kept whole";
            EXPECT_EQ(read_preferences().said, "");
        });
    }
}

// A temporary's name is a dot, the name of the file being written, a dot and six letters or
// digits. Both the preferences and their copy are written this way, so a stop at either write can
// leave one behind.
TEST(Preferences, ALostTemporaryOfAnInterruptedSaveIsSwept) {
    test::Seams seams;
    test::GameDir dir;
    dir.write("data/.preferences.json.a1B2c3", "half");
    dir.write("data/.preferences.json.bak.Zz9yX8", "half");
    remove_stale_save_temporaries();
    EXPECT_FALSE(dir.exists("data/.preferences.json.a1B2c3"));
    EXPECT_FALSE(dir.exists("data/.preferences.json.bak.Zz9yX8"));
}

}  // namespace
}  // namespace qc
