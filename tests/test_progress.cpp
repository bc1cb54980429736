/*
 * Checks how a game's progress is loaded, played on, saved and reset, using real files in a game
 * folder. A test writes files under data/, constructs a Progress, which stands for one start of
 * the game, changes its fields, calls save() or reset_round() and reads the files back. Problems
 * show up in three ways: a GameError from the constructor, a line on stderr, or false from a save.
 * A start leaves the save files as they are; what must be kept aside is moved at the first write
 * after it. The folder therefore has to be filled before Progress is constructed, and a stderr
 * capture has to be open by then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <filesystem>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/system.h"
#include "model/keywords.h"
#include "model/preferences.h"
#include "platform/paths.h"
#include "model/progress.h"
#include "model/rules.h"
#include "model/save_files.h"
#include "model/stocks.h"
#include "platform/saves.h"
#include "form/text.h"
#include "test_support.h"

namespace qc {
namespace {

using test::GameDir;
using test::Seams;

// A valid list whose entries are told apart by position, counted from 0: the quibbets at 0, the
// level at 8, the stock at 11, the saved day at 14, the golden count at 15 and like_cost at 18.
// Values such as 700 and 9 differ from the defaults 500 and 13, so a test can see whether the list
// was taken.
constexpr const char* k19 = R"([12.5, 3, 0, 4, 5, 6, 2, 28, 0, 10, 700, "poopsi", 150, true, 9, 1, 3, 6, 15])";

// Cuts or pads the valid list at its end: 18 loses the final 15, 20 gains a 7, and 0 gives "[]".
// The first entries stay valid, so the length is the one thing wrong.
std::string with_entries(int n) {
    Json j = Json::parse(k19);
    while (static_cast<int>(j.size()) > n) j.erase(j.size() - 1);
    while (static_cast<int>(j.size()) < n) j.push_back(7);
    return j.dump();
}

class ProgressTest : public ::testing::Test {
protected:
    // Declared before the folder, so the seams are in place when it is made and outlast it. Tests
    // set the clock through this member.
    Seams seams;
    // The game finds its files by relative paths in the folder made last. A test may make a
    // GameDir of its own in a loop: the game works there until it is destroyed, and in this one
    // again afterwards.
    GameDir dir;
};

TEST_F(ProgressTest, ShortListsStartFromTheDefaults) {
    // Whatever a short list holds, none of it is taken.
    for (const std::string& list : {with_entries(0), with_entries(18), std::string("[5000, [3]]"), std::string("[{}]")}) {
        // Four shapes in the same folder: no entries, one entry too few, and two lists whose
        // contents would be wrong at any length. The length decides first, so the nested list and
        // the object cause no error.
        dir.write("data/users/user.json", list);
        testing::internal::CaptureStderr();
        Progress s;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << list << ": no word of it without a copy";
        EXPECT_EQ(s.quibbets, Num(0)) << list;
        // The 18-entry list holds 700 here and 9 for the day, so 500 and 13 show that nothing was
        // taken from it, not even its valid entries.
        EXPECT_EQ(s.sub_cost, 500) << list;
        EXPECT_EQ(s.golden_quibbets, 0) << list;
        EXPECT_EQ(s.last_date, 13) << list;
        EXPECT_EQ(s.quibbets_per_click, 1) << list;
        EXPECT_EQ(dir.read("data/users/user.json"), list) << "not rewritten before a save";
    }
}

TEST_F(ProgressTest, ALongerListLoadsItsFirstNineteenAndTheNextSaveWritesNineteen) {
    // The surplus entries are an object and a text, neither of which fits a statistic. They must
    // not be checked like the first nineteen, or a file from a later version would not load.
    Json junk = Json::parse(k19);
    junk.push_back(Json::parse(R"({"what": ["a later version's", 1e300]})"));
    junk.push_back("x");
    for (const std::string& list : {with_entries(20), with_entries(1000), junk.dump()}) {
        dir.write("data/users/user.json", list);
        testing::internal::CaptureStderr();
        Progress s;
        const std::string said = testing::internal::GetCapturedStderr();
        // The count in the message is the length of the whole list, for example 21 for the one
        // with the two extra entries, not the number left out.
        EXPECT_NE(said.find("data/users/user.json: holds " + std::to_string(Json::parse(list).size()) +
                            " entries; the first 19 are the statistics, the rest is left out"),
                  std::string::npos)
            << said;
        EXPECT_EQ(s.quibbets.value(), 12.5);
        EXPECT_EQ(s.stock, "poopsi");
        EXPECT_EQ(s.like_cost, 15);
        // The surplus is dropped when loading, not just when writing, so the list held in memory
        // is already of the length the save needs.
        EXPECT_EQ(s.stats.size(), 19u);
        ASSERT_TRUE(s.save());
        EXPECT_EQ(Json::parse(dir.read("data/users/user.json")).size(), 19u);
    }
}

TEST_F(ProgressTest, LoadsTheNineteenEntries) {
    dir.write("data/users/user.json", with_entries(19));
    Progress s;
    // 12.5 was written with a fraction, so the count is held as a real number; a reset turns it
    // back into a whole one.
    EXPECT_TRUE(s.quibbets.real);
    EXPECT_EQ(s.quibbets.value(), 12.5);
    EXPECT_EQ(s.t_bear_fed, 3);
    EXPECT_EQ(s.stock, "poopsi");
    EXPECT_TRUE(s.daily_keywords);
    EXPECT_EQ(s.last_date, 9);
    EXPECT_EQ(s.like_cost, 15);
    s.save();
    EXPECT_EQ(Json::parse(dir.read("data/users/user.json")).size(), 19u);
}

// The date and time in a kept file's name, by the game's clock.
// The kept copies of earlier games beside user.json, by name.
std::vector<std::string> kept_games(const GameDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data/users"))
        if (e.path().filename().string().starts_with("user.json.before-new-game-"))
            out.push_back("data/users/" + e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make element 0 the same on each
    // run. The paths are relative to the game folder and can go straight to GameDir::read.
    std::sort(out.begin(), out.end());
    return out;
}

// The short lists kept aside beside user.json, by name.
std::vector<std::string> kept_short_lists(const GameDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data/users"))
        if (e.path().filename().string().starts_with("user.json.short-list-"))
            out.push_back("data/users/" + e.path().filename().string());
    // Sorted for the same reason as above. The two prefixes differ, so a list and a copy kept
    // aside by the same save are counted separately.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(ProgressTest, AShortListStartsANewGameAndTheFirstSaveKeepsThePreviousCopyAside) {
    // A short list starts a new game, copy or not; a copy that loads is the
    // previous game's progress, which the first save would replace.
    const std::string progress = R"([989326, 47, 0, 4, 5, 6, 2, 28, 5, 60, 700, "poopsi", 150, true, 9, 1, 3, 6, 15])";
    // What stands beside the short list, and whether it is worth keeping: "kept" is true for a
    // copy that would load as a game.
    struct Case {
        const char* name;
        std::optional<std::string> copy;  // none: no last good copy
        bool kept;
    };
    // The test for keeping is the one a start applies. Twenty entries are accepted, as a longer
    // list loads its first nineteen. The last copy has the right length, but its entry 8, the
    // level, is 11 where 10 is the highest allowed, so it is no game to bring back.
    const Case cases[] = {
        {"no copy", std::nullopt, false},
        {"a good copy", progress, true},
        {"a copy of 20 entries", R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10, 0])", true},
        {"a copy that is short too", "[5000]", false},
        {"a copy that is no JSON", "[0, 1,", false},
        {"a copy with a number out of bounds", R"([0, 0, 0, 0, 0, 0, 1, 25, 11, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", false},
    };
    // "[]" is how a new game's file looks and holds nothing to lose; [5000, 3] holds something and
    // is kept as a short list as well. Both must treat the copy the same.
    for (const char* short_list : {"[5000, 3]", "[]"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(short_list) + ", " + c.name);
            GameDir fresh;
            fresh.write("data/users/user.json", short_list);
            if (c.copy) fresh.write("data/users/user.json.bak", *c.copy);
            testing::internal::CaptureStderr();
            Progress s;
            EXPECT_EQ(s.quibbets, Num(0));
            EXPECT_EQ(s.level, 0);
            EXPECT_EQ(fresh.read("data/users/user.json"), short_list) << "the start writes nothing";
            EXPECT_TRUE(kept_games(fresh).empty()) << "the start writes nothing";
            s.quibbets = 7;
            // Saved twice on purpose: the first save moves the old copy aside and the second must
            // not take the new game's own copy for another previous game.
            ASSERT_TRUE(s.save());
            ASSERT_TRUE(s.save());
            const std::string said = testing::internal::GetCapturedStderr();
            const std::vector<std::string> kept = kept_games(fresh);
            if (c.kept) {
                ASSERT_EQ(kept.size(), 1u) << "once, at the first save";
                EXPECT_EQ(fresh.read(kept[0]), *c.copy);
                // The stamp is worked out again here, after the save, so this relies on the clock
                // of the seams not moving by itself.
                EXPECT_EQ(kept[0], "data/users/user.json.before-new-game-" + time_stamp());
                EXPECT_NE(said.find("the previous game's last good copy is kept as " + kept[0]), std::string::npos)
                    << said;
            } else {
                EXPECT_TRUE(kept.empty());
            }
            // What a list other than a new game's [] held is kept too (the next test).
            const std::vector<std::string> shorts = kept_short_lists(fresh);
            EXPECT_EQ(shorts.size(), std::string(short_list) == "[]" ? 0u : 1u);
            // With an empty list and no copy to keep, nothing is set aside and the player is told
            // nothing.
            if (std::string(short_list) == "[]" && !c.kept) {
                EXPECT_EQ(said, "");
            }
            // The old game's copy must be out of the way by now, and its place taken by the game
            // with 7 quibbets.
            EXPECT_EQ(Json::parse(fresh.read("data/users/user.json.bak"))[0], 7) << "the new game's copy";
        }
    }

    // Bringing the previous game back: the kept copy in user.json's place.
    dir.write("data/users/user.json", "[]");
    dir.write("data/users/user.json.bak", progress);
    testing::internal::CaptureStderr();
    // A start and a save with no play between them are enough to move the old copy to its kept
    // name.
    ASSERT_TRUE(Progress().save());
    testing::internal::GetCapturedStderr();
    // at(0) throws if nothing was kept, which ends the test there instead of renaming a path that
    // does not exist. The rename replaces the new game's file.
    std::filesystem::rename(dir.path() / kept_games(dir).at(0), dir.path() / "data/users/user.json");
    Progress back;
    EXPECT_EQ(back.quibbets, Num(989326));
    EXPECT_EQ(back.level, 5);
}

TEST_F(ProgressTest, AShortListOtherThanANewGamesIsKeptAsideBeforeTheNewGameReplacesIt) {
    // Valid JSON of the wrong shape, no last good copy: a new game starts,
    // and what the file held is kept under a name that says what it is.
    const std::string nineteen = R"([989326, 47, 0, 4, 5, 6, 2, 28, 5, 60, 700, "poopsi", 150, true, 9, 1, 3, 6, 15])";
    const std::string eighteen = R"([989326, 47, 0, 4, 5, 6, 2, 28, 5, 60, 700, "poopsi", 150, true, 9, 1, 3, 6])";
    // A list of the wrong length, the number of entries the message must give, and the call that
    // writes first.
    struct Case {
        const char* name;
        std::string content;
        size_t held;
        bool by_reset;  // the round's end is the first write
    };
    // "held" counts the outer list alone: nineteen good entries wrapped in one more list make 1.
    // The third case repeats the first through reset_round(), which also replaces user.json and
    // must keep the old list just the same.
    const Case cases[] = {
        {"18 entries", eighteen, 18, false},
        {"the list nested a level too deep", "[" + nineteen + "]", 1, false},
        {"18 entries, the round's end first", eighteen, 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir fresh;
        fresh.write("data/users/user.json", c.content);
        testing::internal::CaptureStderr();
        Progress s;
        EXPECT_EQ(s.level, 0) << "a new game";
        EXPECT_TRUE(kept_short_lists(fresh).empty()) << "the start writes nothing";
        s.quibbets = 7;
        // Whichever call comes first has to do the keeping. The plain save after it must find
        // nothing left to keep, or a second file would appear.
        ASSERT_TRUE(c.by_reset ? s.reset_round() : s.save());
        ASSERT_TRUE(s.save());
        const std::string said = testing::internal::GetCapturedStderr();
        const std::vector<std::string> kept = kept_short_lists(fresh);
        ASSERT_EQ(kept.size(), 1u) << "once, at the first write";
        EXPECT_EQ(kept[0], "data/users/user.json.short-list-" + time_stamp());
        EXPECT_EQ(fresh.read(kept[0]), c.content) << "byte for byte";
        // Compared as the complete output, so neither the start nor the second save may add a
        // line.
        EXPECT_EQ(said, "quibbet-clicker: data/users/user.json: held " + std::to_string(c.held) +
                            " of the 19 statistics the game writes, so a new game started; what it held is kept as " +
                            kept[0] + "\n");
        EXPECT_EQ(Json::parse(fresh.read("data/users/user.json")).size(), 19u);
    }
}

TEST_F(ProgressTest, WhileAShortListCannotBeKeptUserJsonIsNotWritten) {
    // A folder in the kept file's place, and in every further name's: no free name.
    const std::string eighteen = R"([989326, 47, 0, 4, 5, 6, 2, 28, 5, 60, 700, "poopsi", 150, true, 9, 1, 3, 6])";
    // Eighteen entries and no copy: this file is the sole record of the earlier game, which is why
    // a save must fail rather than replace it.
    dir.write("data/users/user.json", eighteen);
    testing::internal::CaptureStderr();
    Progress s;
    const std::string name = "data/users/user.json.short-list-" + time_stamp();
    // Takes the plain name and then the numbered ones, from "-2" up to "-1000", which are the
    // names tried when a stamp is already in use. With all of them taken the list cannot be kept.
    for (int n = 1; n <= 1000; ++n)
        std::filesystem::create_directory(dir.path() / (n == 1 ? name : name + "-" + std::to_string(n)));
    s.quibbets = 7;
    // Both ways of writing user.json have to refuse. The false tells the caller that the
    // statistics are not on disk, even though the other files were written.
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(s.reset_round());
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]") << "the other files are written";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is not saved until what it held can be kept"), std::string::npos) << said;
    // The second search starts one character after the first hit, so it finds a repeat if there is
    // one. Two refused writes must give a single message, since play may save many times while the
    // trouble lasts.
    EXPECT_EQ(said.find("is not saved until", said.find("is not saved until") + 1), std::string::npos) << "told once";
    EXPECT_EQ(dir.read("data/users/user.json"), eighteen) << "never overwritten";
    // A free name again: the next save keeps it and writes the new game.
    std::filesystem::remove(dir.path() / name);
    testing::internal::CaptureStderr();
    // The refusal is not final: each save tries again, and once the name is free the same Progress
    // keeps the old list and writes its own nineteen entries.
    ASSERT_TRUE(s.save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read(name), eighteen);
    EXPECT_EQ(Json::parse(dir.read("data/users/user.json")).size(), 19u);
}

TEST_F(ProgressTest, WhileThePreviousGameCannotBeKeptItsCopyStaysInPlace) {
    // A folder in the kept copy's place, and in every further name's: no free name, no copy replaced.
    const std::string progress = R"([989326, 47, 0, 4, 5, 6, 2, 28, 5, 60, 700, "poopsi", 150, true, 9, 1, 3, 6, 15])";
    dir.write("data/users/user.json", "[]");
    dir.write("data/users/user.json.bak", progress);
    testing::internal::CaptureStderr();
    Progress s;
    const std::string name = "data/users/user.json.before-new-game-" + time_stamp();
    for (int n = 1; n <= 1000; ++n)
        std::filesystem::create_directory(dir.path() / (n == 1 ? name : name + "-" + std::to_string(n)));
    s.quibbets = 7;
    // Unlike a short list that cannot be kept, this does not block the save. The earlier game is
    // in the .bak file, so user.json can be written as long as the copy is left alone, and the new
    // game goes without a copy for now.
    EXPECT_TRUE(s.save()) << "the new game is saved";
    EXPECT_TRUE(s.reset_round());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("until it can be kept"), std::string::npos) << said;
    // The save wrote 7 and the reset then wrote 0, so the file follows the new game while its copy
    // still belongs to the old one.
    EXPECT_EQ(Json::parse(dir.read("data/users/user.json"))[0], 0) << "the reset list";
    EXPECT_EQ(dir.read("data/users/user.json.bak"), progress) << "the previous game's copy stays";
    // A free name again: the next save keeps it, and the copy follows the game from then on.
    std::filesystem::remove(dir.path() / name);
    s.quibbets = 9;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(s.save());
    testing::internal::GetCapturedStderr();
    // Now the old copy goes to its kept name first and the new game's state takes its place, first
    // entry 9. In the other order the earlier game would be lost.
    EXPECT_EQ(dir.read(name), progress);
    EXPECT_EQ(Json::parse(dir.read("data/users/user.json.bak"))[0], 9);
}

TEST_F(ProgressTest, SaveWritesTheDayOfSavingButKeepsLastDate) {
    dir.write("data/users/user.json", k19);
    dir.write("data/users/purchased_apps.json", R"(["DoZize", "Sub and Like Hack"])");
    Progress s;
    // Set after the start, so the loaded day, 9, and the day of saving, 5, differ.
    seams.clock.day = 5;
    s.quibbets = 512.5;
    ASSERT_TRUE(s.save());
    // Only entries 0 and 14 differ from the loaded list: the new count and the day 5. Text is
    // compared, not parsed values, so a change in spacing or in how numbers are printed fails too.
    EXPECT_EQ(dir.read("data/users/user.json"),
              R"([512.5, 3, 0, 4, 5, 6, 2, 28, 0, 10, 700, "poopsi", 150, true, 5, 1, 3, 6, 15])");
    // Saving must not move last_date in memory, or the running game would take the new day for one
    // it had already handled. Reading the file back is what changes it.
    EXPECT_EQ(s.last_date, 9);
    s.load_stats();
    EXPECT_EQ(s.last_date, 5);
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), R"(["DoZize", "Sub and Like Hack"])");
    EXPECT_EQ(dir.read("data/videos.json"), "{}");
}

// Compares each file a reset writes, then the state left in memory; the two must agree for the
// next save to continue the same round.
TEST_F(ProgressTest, ResetWritesAFreshRoundKeepingTheGoldenCount) {
    dir.write("data/users/user.json", k19);
    dir.write("data/users/purchased_apps.json", R"(["DoZize"])");
    dir.write("data/stocks/poopsi.json", "[[0, 150], [0, 1]]");
    Progress s;
    // Differs from the loaded 1, so entry 15 shows that the count comes from memory and not from
    // the old file.
    s.golden_quibbets = 2;
    ASSERT_TRUE(s.reset_round());
    // A new round is not quite a new game: entry 10, sub_cost, is 1000 here and 500 in a game
    // started from a short list.
    EXPECT_EQ(dir.read("data/users/user.json"), "[0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 2, 1, 5, 10]");
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]");
    EXPECT_EQ(dir.read("data/videos.json"), "{}");
    // Each stock's history is reset, though the test wrote one of them; the three others come from
    // the folder as it was made.
    for (const char* name : {"abibos", "crapple", "pingles", "poopsi"})
        EXPECT_EQ(dir.read(std::string("data/stocks/") + name + ".json"), "[[0], [0]]");
    EXPECT_EQ(s.sub_cost, 1000);
    // The loaded 12.5 was a real number. The count has to become whole again, or the zero in the
    // saved list could be written in another form.
    EXPECT_FALSE(s.quibbets.real);
    EXPECT_TRUE(s.apps_bought_this_round.empty());
}

TEST_F(ProgressTest, TheRoundEndsResetWritesItsOutcomeAtOnce) {
    // The award is on disk from the first moment of the round-end screen;
    // memory takes the plain reset list until that screen gives it.
    struct Case { long long golden; const char* saved; };
    // The golden count before the reset, and the list written with the award in it. From 0 the new
    // round starts with 5000 quibbets and 1 golden; from 2 with 15000 and 3. From 4 both go to 0.
    // Entries 0 and 15 are the ones that change between the rows.
    const Case cases[] = {
        {0, "[5000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 1, 1, 5, 10]"},
        {2, "[15000, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 3, 1, 5, 10]"},
        {4, "[0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 1000, \"\", 0, false, 13, 0, 1, 5, 10]"},
    };
    for (const Case& c : cases) {
        Progress s;
        s.golden_quibbets = c.golden;
        s.quibbets = 777.5;
        // The argument is what puts the award in the file; a plain reset_round() writes the same
        // list as it leaves in memory.
        ASSERT_TRUE(s.reset_round(true));
        EXPECT_EQ(dir.read("data/users/user.json"), c.saved) << c.golden;
        // Memory still has the old golden count and no award, so the award is not given twice when
        // the screen hands it out.
        EXPECT_EQ(s.golden_quibbets, c.golden);
        EXPECT_EQ(s.quibbets, Num(0));
    }
}

TEST_F(ProgressTest, AResetTheDiskRefusesStillStartsTheNewRound) {
    dir.write("data/users/user.json", k19);
    Progress s;
    std::filesystem::remove(dir.path() / "data/users/user.json");
    // A file cannot be renamed over a folder, so the write of user.json fails whatever rights the
    // tests run with, root included.
    std::filesystem::create_directory(dir.path() / "data/users/user.json");
    EXPECT_FALSE(s.reset_round());
    // The finished round is not played again: memory holds the fresh round.
    EXPECT_EQ(s.sub_cost, 1000);
    EXPECT_EQ(s.quibbets, Num(0));
    // The golden count is the 1 from the loaded list: a failed write costs the player neither the
    // count nor the new round.
    EXPECT_EQ(s.golden_quibbets, 1);
    // The other files were still written.
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]");
    EXPECT_EQ(dir.read("data/videos.json"), "{}");
    EXPECT_EQ(dir.read("data/stocks/poopsi.json"), "[[0], [0]]");
}

// The two facts of "bought": the apps the player may open this run, and the
// list the save file holds. A purchase adds to both; a round's reset empties
// the saved list only; the next start opens what the file lists.
TEST_F(ProgressTest, ABoughtAppStaysOpenForTheRunWhileTheResetEmptiesTheSavedList) {
    dir.write("data/users/purchased_apps.json", R"(["DoZize"])");
    Progress s;
    EXPECT_TRUE(s.app_open(kChannelName)) << "the saved list's apps open at the start";
    EXPECT_FALSE(s.app_open(kBoosterName));
    // One quibbet short with the level high enough, so the price alone is the reason for the
    // refusal.
    s.quibbets = kBoosterPrice - 1;
    s.level = kBoosterLevel;
    EXPECT_EQ(s.buy_app(kBoosterName, kBoosterPrice, kBoosterLevel), AppPurchase::ShortOfQuibbets);
    EXPECT_FALSE(s.app_open(kBoosterName)) << "refused: nothing bought";
    s.quibbets = kBoosterPrice;
    EXPECT_EQ(s.buy_app(kBoosterName, kBoosterPrice, kBoosterLevel), AppPurchase::Bought);
    EXPECT_TRUE(s.app_open(kBoosterName));
    // The list read from the file comes first and the purchase is appended, which is also the
    // order a save writes.
    EXPECT_EQ(s.apps_bought_this_round, (std::vector<std::string>{kChannelName, kBoosterName}));
    ASSERT_TRUE(s.reset_round());
    EXPECT_TRUE(s.apps_bought_this_round.empty());
    EXPECT_TRUE(s.app_open(kChannelName) && s.app_open(kBoosterName)) << "the run keeps them open";
    // Price and level are set again because the earlier purchase and the reset have changed them.
    s.quibbets = kMarketPrice;
    s.level = kMarketLevel;
    ASSERT_EQ(s.buy_app(kMarketName, kMarketPrice, kMarketLevel), AppPurchase::Bought);
    ASSERT_TRUE(s.save());
    // The two apps of the finished round are still open in this run but must not creep back into
    // the file with the next save.
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), R"(["Stock Market"])") << "only this round's";
    // A second Progress on the same folder stands for the next start. It knows what the file says
    // and nothing of the run before, so the channel is closed again.
    Progress next_start;
    EXPECT_FALSE(next_start.app_open(kChannelName));
    EXPECT_TRUE(next_start.app_open(kMarketName));
}

// The main screen's clicks go through the model: a click on the quibbet
// earns, and the feeding that ends the round stops play.
TEST_F(ProgressTest, TheQuibbetEarnsAndTheRoundsLastFeedingStopsPlay) {
    Progress s;
    // Not the starting value of 1, so the returned amount and the count show that the field is
    // used.
    s.quibbets_per_click = 7;
    EXPECT_EQ(s.click_quibbet(), 7);
    EXPECT_EQ(s.quibbets, Num(7));
    // Enough to pay for both feedings, so neither can fail for want of quibbets.
    s.quibbets = 1000000;
    // Two short of the round's number: the first feeding brings the count to one below it and play
    // goes on, the second reaches it and ends the round. A limit off by one fails one of the two
    // checks.
    s.t_bear_fed = kFeedingsPerRound - 2;
    EXPECT_FALSE(s.feed_bear().ends_round);
    EXPECT_TRUE(s.game_running);
    EXPECT_TRUE(s.feed_bear().ends_round);
    EXPECT_FALSE(s.game_running);
}

// The round reset hands each row that resets in memory to the one hook, once,
// whether or not its file was written; the others' live state carries over.
TEST_F(ProgressTest, TheResetRenewsInMemoryOnlyTheRowsThatSaySo) {
    // The folder in the file's place makes one of the two hooked rows fail to write; the result is
    // false and yet its name must still reach the hook.
    std::filesystem::remove(dir.path() / "data/users/purchased_apps.json");
    std::filesystem::create_directory(dir.path() / "data/users/purchased_apps.json");
    std::vector<std::string> renewed;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reset_save_files("[]", true, true, [&](const SaveFile& row) { renewed.push_back(row.name); }));
    testing::internal::GetCapturedStderr();
    // Each name once and in this order, the statistics before the purchased apps.
    EXPECT_EQ(renewed, (std::vector<std::string>{kStatsRow, kPurchasedRow}));
    // Goes through the whole table, so a row added later with reset_in_memory set fails here until
    // this test is told about it.
    for (const SaveFile& row : save_files())
        EXPECT_EQ(row.reset_in_memory, row.name == kStatsRow || row.name == kPurchasedRow) << row.name;
}

TEST_F(ProgressTest, AReplacedSaveKeepsItsModeAndANewOneFollowsTheUmask) {
    // Masks off the file type, which st_mode also carries, and leaves the permission bits together
    // with set-user, set-group and sticky.
    const auto mode = [&](const char* rel) {
        struct stat st {};
        ::stat((dir.path() / rel).c_str(), &st);
        return st.st_mode & 07777;
    };
    ASSERT_EQ(::chmod((dir.path() / "data/users/user.json").c_str(), 0600), 0);
    // An atomic write puts a new file in the old one's place, so the old mode stays only if it is
    // carried over to the new file first.
    write_file_atomic("data/users/user.json", "[]");
    EXPECT_EQ(mode("data/users/user.json"), 0600u) << "a private save became readable by all";
    // A new file asks for 0666, and the mask 027 takes away the group's write bit and all rights
    // of others: 0640. The umask belongs to the whole process, so it is put back before anything
    // else is checked.
    const mode_t old_mask = ::umask(027);
    write_file_atomic("data/new.json", "[]");
    ::umask(old_mask);
    EXPECT_EQ(mode("data/new.json"), 0640u);
}

TEST_F(ProgressTest, TheStartRemovesStaleTemporariesOfSavesAndNothingElse) {
    // One leftover for each kind of file, plus a posted picture with a six-digit name. Six letters
    // or digits after the last dot are what marks them, so XXXXXX and 000000 count too.
    const char* ours[] = {"data/users/.user.json.a1B2c3", "data/users/.purchased_apps.json.XXXXXX",
                          "data/.videos.json.Zz9Zz9", "data/.keywords.json.000000", "data/stocks/.poopsi.json.abcdef",
                          "images/posts/.123456.png.Qw3rTy"};
    // Each name misses the pattern in one way: five or seven characters at the end, no leading
    // dot, a file the game does not write, a hyphen in the ending, five digits for a picture, or
    // no likeness at all. A looser pattern would delete a player's file.
    const char* theirs[] = {"data/users/.user.json.a1B2c",    "data/users/.user.json.a1B2c3d", "data/users/user.json.a1B2c3",
                            "data/.notes.json.abcdef",        "data/stocks/.poopsi.json.ab-def",
                            "images/posts/.12345.png.abcdef", "data/users/.bashrc"};
    for (const char* f : ours) dir.write(f, "half");
    for (const char* f : theirs) dir.write(f, "keep");
    std::filesystem::create_directory(dir.path() / "data/.videos.json.qqqqqq");  // not a file: not ours
    // The sweep is part of a start, so constructing Progress is all it takes.
    Progress s;
    for (const char* f : ours) EXPECT_FALSE(dir.exists(f)) << f;
    for (const char* f : theirs) EXPECT_TRUE(dir.exists(f)) << f;
    EXPECT_TRUE(dir.exists("data/.videos.json.qqqqqq"));
}

TEST_F(ProgressTest, PpsAndRewards) {
    Progress s;
    struct PpsCase { long long subs, level, pps; };
    // Below 50 subscribers each is worth 5, from 50 on each is worth 10, and level 10 adds 50: 49
    // * 5 = 245, 50 * 10 = 500, 245 + 50 = 295. The cases stand on both sides of the step.
    for (auto c : {PpsCase{49, 0, 245}, PpsCase{50, 0, 500}, PpsCase{49, 10, 295}, PpsCase{50, 10, 550},
                   PpsCase{0, 0, 0}}) {
        s.subscribers = c.subs;
        s.level = c.level;
        s.update_pps_value();
        EXPECT_EQ(s.pps, c.pps) << c.subs << " subscribers, level " << c.level;
    }
    // Holds a pointer to a member of Statistics, which can be called on a Progress, so the three
    // rewards share the same checks.
    struct RewardCase { const char* what; long long (Statistics::*reward)(); double gain; };
    s.like_give = 7;
    for (auto c : {RewardCase{"view", &Statistics::reward_view, 7}, RewardCase{"like", &Statistics::reward_like, 10},
                   RewardCase{"subscriber", &Statistics::reward_subscriber, 100}}) {
        // The count runs on from case to case, 0, 7, 17 and then 117, so the gain is measured from
        // the value just before the call.
        const double before = s.quibbets.value();
        EXPECT_EQ(static_cast<double>((s.*c.reward)()), c.gain) << c.what << ": what it says it paid";
        EXPECT_EQ(s.quibbets.value() - before, c.gain) << c.what;
    }
}

// A list at its limits has to load, survive a step of play and load again after a save. If a limit
// were too wide, the game could write a file that its next start refuses.
TEST_F(ProgressTest, NumbersAtTheBoundsLoadStepAndReadBack) {
    // The largest of each kind the file may hold; pps is what update_pps_value
    // makes of them, so the game's own save reads back.
    const char* edge = R"([-9007199254740992, 1000000000000000, 10000000000000050, 1000000000000000, )"
                       R"(1000000000000000, 1000000000000000, 1000000000000000, 1000000000000000, 10, )"
                       R"(1000000000000000, 1000000000000000, "", -1000000000000000, false, 13, )"
                       R"(1000000000000000, 1000000000000000, 1000000000000000, 1000000000000000])";
    dir.write("data/users/user.json", edge);
    Progress s;
    EXPECT_EQ(s.quibbets, Num(-9007199254740992LL));
    s.update_pps_value();
    // The limit for pps follows from the others: 1000000000000000 subscribers at 10 each, plus 50
    // for level 10, give 10000000000000050. The test of bad files has the next number, ending in
    // 51, refused.
    EXPECT_EQ(s.pps, 10'000'000'000'000'050LL);
    s.reward_view();
    // Whole-number arithmetic keeps each digit at this size.
    EXPECT_EQ(s.quibbets, Num(-9007199254740992LL + 1'000'000'000'000'000LL));
    ASSERT_TRUE(s.save());
    Progress again;
    EXPECT_EQ(again.pps, s.pps);
    EXPECT_EQ(again.stock_buy_price, -1'000'000'000'000'000LL);

    // Many videos' subscribers summed: the totals stop at the top, pps with them.
    s.subscribers = LLONG_MAX - 1;
    s.update_pps_value();
    // Ten times this count does not fit a long long, and signed overflow is undefined in C++, so
    // the sum has to stop at the largest value instead of wrapping round.
    EXPECT_EQ(s.pps, LLONG_MAX);
}

// One file a start must refuse. "problem" is a fragment that has to occur in the error's text next
// to the file's name.
struct BadFile {
    const char* name;
    const char* file;
    const char* content;  // nullptr: the file is missing
    const char* problem;
};

TEST_F(ProgressTest, BadSaveFilesEndTheStartAndStayUntouched) {
    // Entries are counted from 0, so "entry 1" is the second. Quibbets may be real, and 2^53 =
    // 9007199254740992 is where a double stops holding every whole number: 9007199254740993 would
    // round to the limit itself and pass, so it has to be compared as an integer. 1e999 fits no
    // double and is refused by the parser, hence a line and column in place of an entry.
    const BadFile cases[] = {
        {"missing", "data/users/user.json", nullptr, "cannot be read"},
        {"not JSON", "data/users/user.json", "[0, 1,", "not valid JSON"},
        {"not a list", "data/users/user.json", "{\"a\": 1}", "not a JSON list"},
        {"text for a number", "data/users/user.json",
         R"([0, "3", 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 1"},
        {"real for a whole number", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1.5, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 6"},
        {"number for the stock", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, 7, 0, false, 1, 0, 1, 5, 10])", "entry 11"},
        {"overflowing quibbets", "data/users/user.json",
         R"([1e999, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "a number is too large at line 1, column 2"},
        {"level out of range", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 11, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "level"},
        // Numbers the game cannot hold, or could hold but not step without overflowing.
        {"quibbets past long long", "data/users/user.json",
         R"([18446744073709551615, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])",
         "entry 0 (quibbets) is 18446744073709551615, outside -9007199254740992..9007199254740992"},
        {"quibbets past 2^53", "data/users/user.json",
         R"([9007199254740993, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 0 (quibbets)"},
        {"real quibbets too large", "data/users/user.json",
         R"([1e22, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])",
         "entry 0 (quibbets) is 1e+22, outside"},
        {"real quibbets far below zero", "data/users/user.json",
         R"([-1e308, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 0 (quibbets) is -1e+308"},
        {"fed count at the top", "data/users/user.json",
         R"([0, 9223372036854775807, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])",
         "entry 1 (t_bear_fed) is 9223372036854775807, outside -1000000000000000..1000000000000000"},
        {"subscribers at the top", "data/users/user.json",
         R"([0, 0, 0, 0, 9223372036854775807, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])",
         "entry 4 (subscribers) is 9223372036854775807, outside -1000000000000000..1000000000000000"},
        {"subscribers that overflow pps", "data/users/user.json",
         R"([0, 0, 0, 0, 1000000000000000000, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 4"},
        {"pps past ten times the subscribers' bound", "data/users/user.json",
         R"([0, 0, 10000000000000051, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 0, 1, 5, 10])", "entry 2 (pps)"},
        {"bought stock at the bottom", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", -9223372036854775808, false, 1, 0, 1, 5, 10])",
         "entry 12 (stock_buy_price) is -9223372036854775808"},
        {"golden count at the top", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 9223372036854775807, 1, 5, 10])",
         "entry 15 (golden_quibbets) is 9223372036854775807, outside 0..1000000000000000"},
        {"golden count past the bound", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, 4000000000000000, 1, 5, 10])",
         "entry 15 (golden_quibbets) is 4000000000000000"},
        {"negative golden count", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, "", 0, false, 1, -1, 1, 5, 10])", "entry 15"},
        {"price past long long", "data/users/user.json",
         R"([0, 0, 0, 0, 0, 0, 1, 25, 0, 10, 99999999999999999999, "", 0, false, 1, 0, 1, 5, 10])", "entry 10"},
        {"empty", "data/users/user.json", "", "is empty"},
        {"bad UTF-8 shown escaped", "data/users/user.json", "[\"\xff\xfe\"]", "\\xFF"},
        {"apps not a list", "data/users/purchased_apps.json", "\"DoZize\"", "not a JSON list"},
        {"app name not a text", "data/users/purchased_apps.json", "[1]", "not a text"},
    };
    for (const auto& c : cases) {
        GameDir fresh;
        // A file with content is written over the folder's own; the missing one is removed, so the
        // rest of the folder is complete and the named file is the one thing wrong.
        if (c.content) fresh.write(c.file, c.content);
        else std::filesystem::remove(fresh.path() / c.file);
        try {
            Progress s;
            // Reached when the constructor returns, which means that the bad file was accepted.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const GameError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.file), std::string::npos) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.problem), std::string::npos) << c.name << ": " << msg;
            // Escaping leaves valid text unchanged, so equality shows that raw bytes from the
            // file, such as 0xFF, did not reach the message.
            EXPECT_EQ(escape_invalid_utf8(msg), msg) << c.name << ": the message is not clean UTF-8";
        }
        if (c.content) {
            // A start that fails must leave the player's file for repair by hand, byte for byte.
            EXPECT_EQ(fresh.read(c.file), c.content) << c.name;
        }
    }
}

TEST_F(ProgressTest, WhatTheGameNeverWritesIsRefusedWithAShortMessage) {
    std::string nested;
    // A hundred thousand open lists would overflow the stack if each were followed by a call, so
    // they have to be refused while being read.
    for (int k = 0; k < 100000; ++k) nested += '[';
    for (int k = 0; k < 100000; ++k) nested += ']';
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        const char* problem;
    };
    // The first bracket is level 1 and sits in column 1, so level 513, the first past the limit,
    // is at column 513.
    const Case cases[] = {
        {"nested lists", "data/users/user.json", nested, "nested more than 512 deep, at line 1, column 513"},
        {"nested lists in apps", "data/users/purchased_apps.json", nested, "nested more than 512 deep"},
    };
    for (const auto& c : cases) {
        GameDir fresh;
        fresh.write(c.file, c.content);
        try {
            Progress s;
            ADD_FAILURE() << c.name << ": no error";
        } catch (const GameError& e) {
            const std::string msg = e.what();
            EXPECT_TRUE(msg.starts_with(std::string(c.file) + ": ")) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.problem), std::string::npos) << c.name << ": " << msg;
            // The file is 200000 bytes long, so a message that quoted it would fail this bound.
            EXPECT_LT(msg.size(), 200u) << c.name << ": " << msg.substr(0, 300);
            EXPECT_EQ(escape_invalid_utf8(msg), msg) << c.name;
        }
        EXPECT_EQ(fresh.read(c.file), c.content) << c.name;
    }
}

TEST_F(ProgressTest, AnAppTheGameDoesNotSellBuysNothingAndANameListedTwiceCountsOnce) {
    std::string many_apps = "[";
    // The comma goes before each name but the first, which keeps the text valid JSON.
    for (int k = 0; k < 10000; ++k) many_apps += std::string(k ? ", " : "") + "\"DoZize\"";
    many_apps += "]";
    // 3 << 20 is 3145728, the number of bytes the message gives in place of the whole name.
    const std::string huge_name = "[\"" + std::string(3 << 20, 'x') + "\", \"Stock Market\"]";
    const std::string odd_name = R"(["DoZize", "x\u001b[31mRED\n2nd line\u0007\u0000end"])";
    // Three views of the same file: what counts as bought, what a save writes back and which names
    // are reported.
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> bought;  // what the menu takes for bought
        std::string written;  // what the game writes back
        std::vector<std::string> told;  // each name that buys nothing, as stderr shows it
    };
    const Case cases[] = {
        {"what the game writes", R"(["Sub and Like Hack", "DoZize", "Stock Market"])",
         {kBoosterName, kChannelName, kMarketName}, R"(["Sub and Like Hack", "DoZize", "Stock Market"])", {}},
        {"an app the game does not sell", R"(["NoSuchApp", "Stock Market"])", {kMarketName},
         R"(["NoSuchApp", "Stock Market"])", {"\"NoSuchApp\""}},
        {"an app name in other letters", R"(["dozize", "DoZize"])", {kChannelName}, R"(["dozize", "DoZize"])",
         {"\"dozize\""}},
        {"an app listed twice", R"(["Stock Market", "DoZize", "Stock Market"])", {kMarketName, kChannelName},
         R"(["Stock Market", "DoZize"])", {}},
        {"10000 apps", many_apps, {kChannelName}, R"(["DoZize"])", {}},
        {"a name of 3 MB", huge_name, {kMarketName}, huge_name, {"(3145728 bytes)"}},
        {"a name with a colour, a line break, a bell and a NUL", odd_name, {kChannelName}, odd_name,
         {R"("x\x1B[31mRED\n2nd line\x07\x00end")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("data/users/purchased_apps.json", c.content);
        testing::internal::CaptureStderr();
        Progress s;
        const std::string said = testing::internal::GetCapturedStderr();
        // One line for each unknown name. A line break inside a name has to be shown escaped, or
        // the count would be off by one.
        EXPECT_EQ(static_cast<size_t>(std::count(said.begin(), said.end(), '\n')), c.told.size()) << said;
        for (const std::string& name : c.told)
            EXPECT_NE(said.find(name), std::string::npos) << said;
        if (!c.told.empty()) {
            EXPECT_NE(said.find("is not an app the game sells; it buys nothing and stays in the list"),
                      std::string::npos) << said;
        }
        // With no name to report the bound is 1, so stderr must be empty; with one name it is 201,
        // which the name of 3 MB meets only if it is cut.
        EXPECT_LT(said.size(), 200 * c.told.size() + 1) << "a long name is cut";
        EXPECT_EQ(escape_invalid_utf8(said), said);
        // The length 4 is passed because the text contains a NUL, where the string would otherwise
        // end and leave the NUL and the carriage return unchecked. The line feed is left out, as
        // it ends each message.
        EXPECT_EQ(said.find_first_of(std::string("\x1b\x07\0\r", 4)), std::string::npos) << "controls are shown";
        EXPECT_EQ(s.apps_bought_this_round, c.bought);
        EXPECT_EQ(dir.read("data/users/purchased_apps.json"), c.content) << "the start writes nothing";
        ASSERT_TRUE(s.save());
        // Repeats disappear at the save while unknown names stay in their place: ten thousand
        // entries become one, but "dozize" is written back beside "DoZize".
        EXPECT_EQ(dir.read("data/users/purchased_apps.json"), c.written);
    }
}

TEST_F(ProgressTest, ANameTheGameDoesNotSellKeepsItsPlaceWhenAnAppIsBoughtAndGoesWithTheRound) {
    dir.write("data/users/purchased_apps.json", R"(["DoZize", "Quibbet Tally"])");
    testing::internal::CaptureStderr();
    Progress s;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.apps_bought_this_round, std::vector<std::string>{kChannelName}) << "it buys nothing";
    // A name being in the file is not enough to open an app; it must be one the game sells.
    EXPECT_FALSE(s.app_open("Quibbet Tally"));
    s.quibbets = kMarketPrice;
    s.level = kMarketLevel;
    ASSERT_EQ(s.buy_app(kMarketName, kMarketPrice, kMarketLevel), AppPurchase::Bought);  // as the menu sells it
    ASSERT_TRUE(s.save());
    // The unknown name keeps its position between the old app and the new one, so a save does not
    // sort it out or push it to the end.
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), R"(["DoZize", "Quibbet Tally", "Stock Market"])");
    testing::internal::CaptureStderr();
    Progress again;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.apps_bought_this_round, (std::vector<std::string>{kChannelName, kMarketName}));
    ASSERT_TRUE(again.reset_round());
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]") << "the round's end empties the list, as ever";
    // A save after the reset must not bring the unknown name back, so the reset has to clear it
    // from memory as well as from the file.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(dir.read("data/users/purchased_apps.json"), "[]");
}

// For each file: a good save, which also makes the copy, then a save of something a start would
// refuse. That second save reaches the file itself, but the copy must still be the good one.
TEST_F(ProgressTest, ASaveTheGameWouldRefuseNeverBecomesTheLastGoodCopy) {
    // Play keeps every number in its bound; should anything slip past, the
    // copy of the last save that loaded is what stays.
    struct Case {
        const char* file;
        // Both take the three objects whether they use them or not, so files saved by different
        // classes fit in one table. The result is that of the save.
        std::function<bool(Progress&, Stock&, Preferences&)> good, bad;
    };
    const Case cases[] = {
        {"data/users/user.json", [](Progress& s, Stock&, Preferences&) { return s.save(); },
         [](Progress& s, Stock&, Preferences&) {
             // One past the limit, the smallest step that a start would refuse.
             s.views = kSaveLimit + 1;
             return s.save();
         }},
        {"data/preferences.json", [](Progress&, Stock&, Preferences& p) { return p.save(); },
         [](Progress&, Stock&, Preferences& p) {
             p.volume = 300;
             return p.save();
         }},
        {"data/videos.json", [](Progress& s, Stock&, Preferences&) { return s.save(); },
         [](Progress& s, Stock&, Preferences&) {
             // One past the limit on the negative side. front() needs a video in the list, which
             // the loop below puts there for each case.
             s.videos.posted.front().second.views = -kSaveLimit - 1;
             return s.save();
         }},
        {"data/keywords.json", [](Progress&, Stock&, Preferences&) { return save_keywords(kKeywordsFile, {"poop", "bear"}); },
         [](Progress&, Stock&, Preferences&) { return save_keywords(kKeywordsFile, {"poop"}); }},
        {"data/stocks/poopsi.json", [](Progress&, Stock& st, Preferences&) { return st.write_history(); },
         [](Progress&, Stock& st, Preferences&) {
             // A price history, unlike the others, has a copy that is not renewed at each write,
             // which is why the loop moves the clock on.
             st.value_history = {{0, kSaveLimit + 1}, {0, 1}};
             return st.write_history();
         }},
    };
    for (const Case& c : cases) {
        GameDir fresh;
        Progress s;
        s.videos.posted = {{"123456", VideoRecord{"images/posts/123456.png", 0, 0, 6, 3, {0, 6, 6, 12}, 1.8e9, "poopsi"}}};
        Stock poopsi("poopsi");
        Preferences prefs(kPreferencesFile);
        // An ASSERT, because without a good save there is no copy and the comparisons after it
        // would mean nothing.
        ASSERT_TRUE(c.good(s, poopsi, prefs)) << c.file;
        const std::string good = fresh.read(c.file);
        ASSERT_EQ(fresh.read(std::string(c.file) + ".bak"), good) << c.file;
        // Without this step the copy might stay unchanged just because it was not yet due, and the
        // check would pass for the wrong reason.
        seams.clock.t += 60;  // a history's copy is due again
        testing::internal::CaptureStderr();
        // False although the file was written: the caller learns that what is now on disk would
        // not load.
        EXPECT_FALSE(c.bad(s, poopsi, prefs)) << c.file;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(fresh.read(c.file), good) << c.file << ": the save was written";
        EXPECT_EQ(fresh.read(std::string(c.file) + ".bak"), good) << c.file << ": the copy was replaced";
        EXPECT_NE(told.find(std::string(c.file) + ": "), std::string::npos) << told;
        EXPECT_NE(told.find("would refuse it"), std::string::npos) << told;
    }
}

TEST_F(ProgressTest, AFailedWriteLeavesTheOldFile) {
    dir.write("data/users/user.json", k19);
    Progress s;
    s.quibbets = 99;
    // A read-only folder refuses the temporary file: nothing may be half-written.
    const auto users = (dir.path() / "data/users").string();
    // Without write permission on the folder no new file can be made in it, so the save fails
    // before user.json is touched.
    ASSERT_EQ(::chmod(users.c_str(), 0555), 0);
    // Root may write regardless of the mode, and then the save would succeed; the check is skipped
    // in that case instead of failing.
    const bool root_ignores_modes = ::access(users.c_str(), W_OK) == 0;
    if (!root_ignores_modes) {
        EXPECT_FALSE(s.save());
        EXPECT_EQ(dir.read("data/users/user.json"), k19);
    }
    ::chmod(users.c_str(), 0755);
    // A target that is a folder makes the final rename fail instead.
    std::filesystem::remove(dir.path() / "data/videos.json");
    std::filesystem::create_directory(dir.path() / "data/videos.json");
    // Here the temporary file can be created and the failure comes at the last step, so this is
    // the path on which a leftover has to be removed. The function itself throws, while save()
    // turns a failure into false.
    EXPECT_THROW(write_file_atomic("data/videos.json", "{}"), GameError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data/videos.json"));
    // rfind with position 0 matches at the start of a name only, so it finds ".videos.json" with
    // any ending and passes over the folder "videos.json" itself.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "data"))
        EXPECT_EQ(e.path().filename().string().rfind(".videos.json", 0), std::string::npos) << "temporary file left";
}

}  // namespace
}  // namespace qc
