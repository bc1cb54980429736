#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "form/json_form.h"
#include "model/algorithm.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/save_rules.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/system.h"
#include "places.h"
#include "screens/apps.h"
#include "screens/game.h"
#include "screens/settings_screen.h"
#include "screens/statistics_screen.h"
#include "shell/desktop_host.h"
#include "shell/main.h"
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
    Records loss;
    loss.sold_stock(-2 * kSaveLimit);  // a value at the bound's foot, bought at its top
    EXPECT_EQ(loss.all_time.best_trade, -kSaveLimit) << "the only sale, within the bound";
    EXPECT_EQ(loss.round.best_trade, -kSaveLimit);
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

// Through the real game: clicks on the quibbet and the bear, the passes'
// income and time, a round's end; kept across a restart and a round's reset.
TEST_F(RecordsTest, PlayCountsThemAndARestartKeepsThem) {
    dir.write(kUserFile, R"([0, 108, 0, 0, 0, 0, 2, 18992, 9, 110, 1000, "", 0, false, 13, 0, 1, 5, 10])");
    {
        Main m;
        m.progress.pps = 0;
        for (int k = 0; k < 3; ++k) {
            test::push_click(m.window, test::point_of(m, "quibbet"));
            run_pass(m);
        }
        EXPECT_EQ(m.progress.records.round.clicks, 3);
        EXPECT_EQ(m.progress.records.round.from_clicks, Num(6)) << "two quibbets a click";
        m.progress.quibbets = 40000;
        test::push_click(m.window, test::point_of(m, "bear"));  // the 109th feeding
        run_pass(m);
        EXPECT_EQ(m.progress.records.round.feedings, 1);
        EXPECT_EQ(m.progress.records.round.highest_level, 9);
        test::push_click(m.window, test::point_of(m, "bear"));  // the 110th: the round ends
        run_pass(m);
        ASSERT_FALSE(m.progress.game_running);
        EXPECT_EQ(m.progress.records.all_time.feedings, 2);
        test::push_click(m.window, test::point_of(m, "skip"));
        run_round_end(m);
        const Records& r = m.progress.records;
        EXPECT_EQ(r.all_time.rounds_finished, 1);
        EXPECT_EQ(r.all_time.golden_won, 1);
        EXPECT_EQ(r.all_time.from_awards, Num(5000));
        EXPECT_EQ(r.all_time.clicks, 3) << "a round's reset keeps all time's";
        EXPECT_EQ(r.round.clicks, 0) << "and starts this round's again";
        EXPECT_EQ(r.round.rounds_finished, 0);
        // Kept at once: a kill after the round's end loses none of it.
        EXPECT_EQ(read_records(kRecordsFile).all_time.rounds_finished, 1);
        test::push_click(m.window, test::point_of(m, "quibbet"));
        run_pass(m);
        EXPECT_EQ(m.progress.records.round.clicks, 1);
        test::push_quit();
        run_game(m);
    }
    Main again;
    EXPECT_EQ(again.progress.records.all_time.clicks, 4);
    EXPECT_EQ(again.progress.records.round.clicks, 1);
    EXPECT_EQ(again.progress.records.all_time.rounds_finished, 1);
    EXPECT_EQ(again.progress.records.first_game.size(), 10u);
}

// Time played is the clock's, pass by pass; a long gap counts as one pass.
TEST_F(RecordsTest, TimePlayedFollowsThePasses) {
    Main m;
    for (int k = 0; k < 50; ++k) run_pass(m);
    const long long after_50 = m.progress.records.all_time.seconds_played;
    EXPECT_GE(after_50, 4) << "50 passes of at least 100 ms";
    EXPECT_LE(after_50, 6);
    seams.clock.t += 3600;  // the machine asleep
    run_pass(m);
    EXPECT_LE(m.progress.records.all_time.seconds_played, after_50 + 1);
}

// The passes' income and the channel's audience: each earned quibbet counted where it came from.
TEST_F(RecordsTest, IncomeIsCountedAsEarned) {
    Main m;
    m.progress.subscribers = 10;  // 50 pps from the next step on
    run_pass(m);
    const double before = m.progress.records.round.from_income.value();
    run_pass(m);
    run_pass(m);
    EXPECT_EQ(m.progress.records.round.from_income.value() - before, 10.0) << "a tenth of 50 pps, twice";
}

// Each viewer of a video: a view, and a like or a subscriber as the draw
// falls, with what each paid.
TEST_F(RecordsTest, TheAudienceCountsViewsLikesSubscribersAndTheirQuibbets) {
    const struct {
        long long draw;
        long long likes, subscribers, earned;  // a view pays like_give (5)
    } cases[] = {{3, 1, 0, 10 + 5}, {8, 0, 1, 100 + 5}, {20, 0, 0, 5}};
    for (const auto& c : cases) {
        Progress p;
        Algorithm audience(&p);
        VideoRecord video;
        video.range = {0, 5, 6, 10};
        seams.rng.wholes = {c.draw};
        audience.add_view(video);
        const Tally& t = p.records.all_time;
        EXPECT_EQ(t.views, 1) << c.draw;
        EXPECT_EQ(t.likes, c.likes) << c.draw;
        EXPECT_EQ(t.subscribers, c.subscribers) << c.draw;
        EXPECT_EQ(t.from_videos, Num(c.earned)) << c.draw;
        EXPECT_EQ(p.quibbets, Num(c.earned)) << c.draw << ": the records count what was paid";
    }
}

TEST(TimePlayed, WrittenInHoursMinutesAndSeconds) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0 s"}, {59, "59 s"}, {65, "1 min 05 s"}, {3600, "1 h 00 min"}, {7385, "2 h 03 min"},
        {kSaveLimit, "277777777777 h 46 min"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(time_played_text(seconds), text) << seconds;
}

class StatisticsScreenTest : public RecordsTest {
protected:
    std::optional<Main> m{std::in_place};
    SettingsScreen& settings() { return *m->game->apps->settings_screen; }
    StatisticsScreen& view() { return *settings().statistics->view; }
    void click(const std::string& place) {
        test::push_click(m->window, test::point_of(*m, place));
        run_pass(*m);
    }
};

// From the settings by its button, back by its arrow, Escape or a pad's B;
// play goes on beneath it.
TEST_F(StatisticsScreenTest, OpensFromTheSettingsAndGoesBackThere) {
    m->progress.records.all_time.clicks = 1234567;
    click(kSettingsArea);
    click("statistics");
    ASSERT_EQ(m->game->pane(), &view());
    EXPECT_EQ(view().rows[5].name->shown_text(), "Clicks on the quibbet");
    EXPECT_EQ(view().rows[5].all_time->shown_text(), "1234567");
    m->prefs.numbers = Notation::Short;
    m->progress.subscribers = 10;
    const Num before = m->progress.quibbets;
    run_pass(*m);
    run_pass(*m);
    EXPECT_EQ(view().rows[5].all_time->shown_text(), "1.23M") << "the notation at once";
    EXPECT_GT(m->progress.quibbets, before) << "the income goes on beneath it";
    click("back");
    EXPECT_EQ(m->game->pane(), &settings());
    click("statistics");
    test::push_key(SDLK_ESCAPE);
    run_pass(*m);
    EXPECT_EQ(m->game->pane(), &settings()) << "Escape, and a pad's B, which the focus hands on as Escape";
}

// The longest figures the saves can hold stay in their column, in every
// notation.
TEST_F(StatisticsScreenTest, TheLongestFiguresFitTheirColumns) {
    Tally most;
    for (long long* field : {&most.clicks, &most.feedings, &most.views, &most.likes, &most.subscribers,
                             &most.trade_profit, &most.best_trade, &most.seconds_played, &most.trades})
        *field = -kSaveLimit + (field == &most.trade_profit ? 0 : 2 * kSaveLimit);
    for (Num* field : {&most.from_clicks, &most.from_income, &most.from_videos, &most.from_stocks, &most.from_awards})
        *field = Num(-static_cast<double>(kRealSaveLimit));
    m->progress.records.round = m->progress.records.all_time = most;
    click(kSettingsArea);
    click("statistics");
    for (Notation n : kNotations) {
        SCOPED_TRACE(std::string(notation_name(n)));
        m->prefs.numbers = n;
        run_pass(*m);
        for (const auto& row : view().rows) {
            const SDL_Rect name = row.name->msg_image_rect, round = row.round->msg_image_rect,
                           all = row.all_time->msg_image_rect;
            EXPECT_LE(name.x + name.w, round.x) << row.name->shown_text();
            EXPECT_LE(round.x + round.w, all.x) << row.round->shown_text();
            EXPECT_LE(all.x + all.w, right_of(kAppPane)) << row.all_time->shown_text();
            EXPECT_LE(all.y + all.h, kFrameHeight);
        }
    }
}

// A damaged records file stops the start as any save does, and costs only
// itself: its last good copy, or records that start again, and every other
// file as it was.
TEST(RecordsRecovery, ADamagedFileIsOfferedItsLastGoodCopyOrAFreshStart) {
    const struct {
        const char* what;
        const char* copy;  // its last good copy; none: nothing to restore
        const char* button;
        long long clicks;  // all time's, as the game starts from them
    } cases[] = {
        {"with a last good copy", R"({"all_time": {"clicks": 9}})", kRestoreButton, 9},
        {"without one", nullptr, kStartAfreshButton, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Seams seams;
        test::GameDir dir;
        dir.write(kRecordsFile, R"({"all_time": {"clicks": "lots"}})");
        if (c.copy) dir.write(backup_path(kRecordsFile), c.copy);
        const std::string user = dir.read(kUserFile), videos = dir.read(kVideosFile);
        test::ChooserSeam chooser(0);
        Recovery recovery = save_recovery();
        testing::internal::CaptureStderr();
        EXPECT_EQ(test::start_with_recovery(recovery), "started");
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_NE(chooser.asked[0].find(kRecordsFile), std::string::npos) << chooser.asked[0];
        EXPECT_EQ(chooser.buttons.at(0), c.button);
        std::string asked = chooser.asked[0];
        std::replace(asked.begin(), asked.end(), '\n', ' ');  // the box wraps its lines
        if (!c.copy) {
            EXPECT_NE(asked.find("records that start again from nothing"), std::string::npos) << asked;
        }
        EXPECT_EQ(dir.read(recovery.kept_as), R"({"all_time": {"clicks": "lots"}})") << "the damaged file is kept";
        EXPECT_EQ(read_records(kRecordsFile).all_time.clicks, c.clicks);
        EXPECT_EQ(dir.read(kUserFile), user) << "the other files as they were";
        EXPECT_EQ(dir.read(kVideosFile), videos);
    }
}

}  // namespace
}  // namespace qc
