#include <gtest/gtest.h>

#include <filesystem>

#include "form/json_form.h"
#include "model/progress.h"
#include "model/records.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "test_support.h"

namespace qc {
namespace {

using test::GameDir;
using test::Seams;

class RecordsTest : public ::testing::Test {
protected:
    Seams seams;
    GameDir dir;
};

// Each step counts in this round's column and in all time's alike.
TEST_F(RecordsTest, EachEventCountsInBothColumns) {
    Records r;
    r.clicked(Num(3));
    r.clicked(Num(3));
    r.earned_income(Num(0.5));
    r.earned_from_videos(Num(15));
    r.fed(1);
    r.fed(0);  // a level never goes down in the records
    r.posted();
    r.audience(10, 2, 1);
    r.bought_from_booster();
    r.sold_stock(-40);
    r.sold_stock(25);
    r.played(0.6);
    r.played(0.6);
    for (const Tally* t : {&r.round, &r.all_time}) {
        EXPECT_EQ(t->clicks, 2);
        EXPECT_EQ(t->from_clicks, Num(6));
        EXPECT_EQ(t->from_income, Num(0.5));
        EXPECT_EQ(t->from_videos, Num(15));
        EXPECT_EQ(t->feedings, 2);
        EXPECT_EQ(t->highest_level, 1);
        EXPECT_EQ(t->videos_posted, 1);
        EXPECT_EQ(t->views, 10);
        EXPECT_EQ(t->likes, 2);
        EXPECT_EQ(t->subscribers, 1);
        EXPECT_EQ(t->booster_purchases, 1);
        EXPECT_EQ(t->trades, 2);
        EXPECT_EQ(t->trade_profit, -15);
        EXPECT_EQ(t->best_trade, 25) << "the best sale, though the first was a loss";
        EXPECT_EQ(t->from_stocks, Num(-15));
        EXPECT_EQ(t->seconds_played, 1) << "1.2 s: the whole second counted, the rest waits";
    }
}

TEST_F(RecordsTest, ARoundsEndCountsItAndStartsTheRoundsColumnAgain) {
    Records r;
    r.clicked(Num(1));
    r.round_finished(false, Num(5000));
    EXPECT_EQ(r.round.clicks, 0);
    EXPECT_EQ(r.round.rounds_finished, 0);
    EXPECT_EQ(r.all_time.clicks, 1);
    EXPECT_EQ(r.all_time.rounds_finished, 1);
    EXPECT_EQ(r.all_time.golden_won, 1);
    EXPECT_EQ(r.all_time.from_awards, Num(5000));
    r.round_finished(true, Num(0));
    EXPECT_EQ(r.all_time.rounds_finished, 2);
    EXPECT_EQ(r.all_time.victories, 1);
    EXPECT_EQ(r.all_time.golden_won, 1) << "the victory's round wins no golden quibbet to keep";
}

TEST_F(RecordsTest, CountsStopAtTheBoundASaveAccepts) {
    Records r;
    r.all_time.views = kSaveLimit - 1;
    r.audience(5, 0, 0);
    EXPECT_EQ(r.all_time.views, kSaveLimit);
    r.all_time.trade_profit = -kSaveLimit;
    r.sold_stock(-kSaveLimit);
    EXPECT_EQ(r.all_time.trade_profit, -kSaveLimit);
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_records(kRecordsFile).all_time.views, kSaveLimit) << "what the game writes it loads again";
}

TEST_F(RecordsTest, SavedAndReadBackWithTheFirstGamesDate) {
    seams.clock.t = 1'800'000'000;  // 2027-01-15 in every time zone but the farthest
    Records r;
    r.clicked(Num(2));
    r.earned_income(Num(512.5));
    r.round_finished(false, Num(5000));
    r.clicked(Num(2));
    ASSERT_TRUE(r.save());
    const std::string text = dir.read(kRecordsFile);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
    EXPECT_NE(text.find(R"("earned_by_income": 512.5)"), std::string::npos) << text;
    const Records back = read_records(kRecordsFile);
    EXPECT_EQ(back.first_game.size(), 10u) << back.first_game;
    EXPECT_EQ(back.first_game.substr(0, 8), "2027-01-") << back.first_game;
    EXPECT_EQ(back.round.clicks, 1);
    EXPECT_EQ(back.all_time.clicks, 2);
    EXPECT_EQ(back.all_time.from_income, Num(512.5));
    EXPECT_EQ(back.all_time.rounds_finished, 1);
    // A later day's save keeps the first game's date.
    seams.clock.t += 40 * 86400;
    Records later = back;
    ASSERT_TRUE(later.save());
    EXPECT_EQ(read_records(kRecordsFile).first_game, back.first_game);
}

// A folder from before the records, the seed's {} and a file that lists only
// some members: the rest start at zero, with no word on stderr.
TEST_F(RecordsTest, AMissingFileOrMemberStartsAtZeroInSilence) {
    std::filesystem::remove(dir.path() / kRecordsFile);
    testing::internal::CaptureStderr();
    Progress fresh;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fresh.records.all_time.clicks, 0);
    EXPECT_EQ(fresh.records.first_game, "");
    dir.write(kRecordsFile, R"({"all_time": {"clicks": 7}, "a member of a later version": 1})");
    const Records some = read_records(kRecordsFile);
    EXPECT_EQ(some.all_time.clicks, 7);
    EXPECT_EQ(some.all_time.feedings, 0);
    EXPECT_EQ(some.round.clicks, 0);
}

TEST_F(RecordsTest, AHostileFileIsRefusedNamingItAndTheMember) {
    const struct {
        const char* content;
        const char* names;
    } cases[] = {
        {"[1, 2]", "not a JSON object of records"},
        {"{", "data/records.json"},
        {R"({"all_time": [1]})", "all_time is not a JSON object"},
        {R"({"all_time": {"clicks": 1.5}})", "all_time: clicks"},
        {R"({"all_time": {"clicks": "7"}})", "all_time: clicks"},
        {R"({"this_round": {"views": 1000000000000001}})", "this_round: views"},
        {R"({"all_time": {"earned_by_income": 1e300}})", "all_time: earned_by_income"},
        {R"({"first_game": 20270104})", "first_game"},
        {R"({"first_game": "2027-01-04\n"})", "first_game"},
        {R"({"first_game": "../../etc"})", "first_game"},
    };
    for (const auto& c : cases) {
        dir.write(kRecordsFile, c.content);
        try {
            (void)read_records(kRecordsFile);
            ADD_FAILURE() << c.content << " was accepted";
        } catch (const GameError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("data/records.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.names), std::string::npos) << what;
        }
    }
}

// The round's reset of the save files leaves the records as they are.
TEST_F(RecordsTest, TheRoundResetLeavesTheFileAlone) {
    dir.write(kRecordsFile, R"({"first_game": "2026-12-31", "all_time": {"clicks": 7}})");
    Progress p;
    ASSERT_TRUE(p.reset_round());
    EXPECT_EQ(dir.read(kRecordsFile), R"({"first_game": "2026-12-31", "all_time": {"clicks": 7}})");
}

}  // namespace
}  // namespace qc
