/*
 * Checks how a stock steps and stores its history, then the chart that draws such a history. The
 * stock tests write a history file, construct a Stock from it, move the fake clock on, queue
 * random draws and call simulate(), then compare the fields and the text of the rewritten file.
 * The axis and column helpers are tested as plain functions, and the chart tests drive StockChart
 * through SDL's event queue and read pixels back from its surface. The order matters: the file
 * must exist before the Stock is built, and draws must be queued before the step that takes them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "form/json_form.h"
#include "view/stock_chart.h"
#include "model/stocks.h"
#include "test_support.h"

namespace qc {
namespace {

// The path is relative; it is joined to dir.path() where a test touches the file system directly,
// and load errors must quote it as it stands here.
constexpr const char* kFile = "data/stocks/poopsi.json";

// Googletest builds a new fixture for each test, so queued draws do not carry over between tests.
// Rows of a table inside one test do share it, which is why the loops write the file again for
// each row.
class StockTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;

    // A stock read from `history`, old enough to step, with an empty script.
    std::unique_ptr<Stock> stock(const std::string& history = "[[0], [0]]") {
        // The write has to come before the constructor, which reads the file and throws when it is
        // missing or malformed.
        dir.write(kFile, history);
        auto s = std::make_unique<Stock>("poopsi");
        // Two seconds is the youngest age at which simulate() steps, so the first call on the
        // returned stock already counts.
        seams.clock.t += 2.0;
        return s;
    }
    // The next step's outcome and amount draws.
    void script(std::initializer_list<double> reals) { seams.rng.reals.assign(reals); }
};

// A history of n steps from step 0, in the file's form.
std::string history_of(size_t n) {
    // For n = 3 this gives [[0, 0, 0], [0, 1, 2]]; the last step is n - 1, which matters for the
    // inputs near the limit of 10000.
    StockHistory h;
    for (size_t k = 0; k < n; ++k) {
        h.values.push_back(0);
        h.steps.push_back(static_cast<long long>(k));
    }
    std::string out;
    append_history_json(out, h);
    return out;
}

TEST_F(StockTest, StepsFromTheStoredHistoryAndRewritesTheFile) {
    // The first draw picks the outcome and the second the amount. 0.0 falls in the rise share and
    // 0.0 again gives 150, so value 100 at step 57 becomes 250 at step 58. The last row shows that
    // blanks and line breaks are accepted on reading and replaced by the one-line form on writing.
    struct Case {
        const char* stored;
        long long value, step;
        const char* after_rise;  // a rise of 150
    } cases[] = {
        {"[[0], [0]]", 0, 0, "[[0, 150], [0, 1]]"},
        {"[[100], [57]]", 100, 57, "[[100, 250], [57, 58]]"},
        {"[ [0,150 , -50],\n[0,1,2] ]", -50, 2, "[[0, 150, -50, 100], [0, 1, 2, 3]]"},
    };
    for (const auto& c : cases) {
        auto s = stock(c.stored);
        EXPECT_EQ(s->value, c.value) << c.stored;
        EXPECT_EQ(s->step, c.step) << c.stored;
        script({0.0, 0.0});
        s->simulate();
        EXPECT_EQ(dir.read(kFile), c.after_rise) << c.stored;
        EXPECT_EQ(s->value, c.value + 150);
        EXPECT_EQ(s->step, c.step + 1);
    }
}

// Builds the Stock directly, because stock() would already have moved the clock by the two seconds
// under test.
TEST_F(StockTest, StandsStillDuringItsFirstTwoSeconds) {
    dir.write(kFile, "[[0],[0]]");  // a rewrite would change the spacing
    Stock s("poopsi");
    seams.clock.t += 1.999;
    s.simulate();
    EXPECT_EQ(dir.read(kFile), "[[0],[0]]");
    EXPECT_EQ(s.step, 0);
    EXPECT_EQ(s.value_history.values.size(), 1u);

    seams.clock.t += 0.001;
    s.simulate();
    EXPECT_EQ(s.step, 1) << "from two seconds on every call steps";
}

TEST_F(StockTest, FallBelowZeroIsStoredAsIs) {
    auto s = stock();
    // With the creation chances, draws up to 0.5 rise, those from there to 0.9 fall and the rest
    // stay, so 0.6 is a fall.
    script({0.6, 0.0});  // fall, then the smallest amount
    s->simulate();
    EXPECT_EQ(s->value, -100);
    EXPECT_EQ(s->fate, "fall");
    EXPECT_EQ(dir.read(kFile), "[[0, -100], [0, 1]]");
}

// The chances are taken at the step, after influence_stock(). 50 + 10 = 60 still uses the first
// table of amounts and 62.5 uses the second. The outcome 0.65 lies past both 0.60 and 0.625, so it
// falls in either regime, by 300 or by 200.
TEST_F(StockTest, RiseChanceAtThisMomentPicksTheRegime) {
    struct Case {
        const char* name;
        Num increase;  // on top of the creation chances
        double outcome, amount;
        long long change;
    } cases[] = {
        {"50 rises big", 0, 0.0, 0.0, 150},
        {"60 is still the first regime", 10, 0.0, 0.0, 150},
        {"60, top rise", 10, 0.0, 0.99, 300},
        {"62.5 rises small", 12.5, 0.0, 0.0, 50},
        {"62.5, top rise", 12.5, 0.0, 0.99, 150},
        {"60 falls by the first table", 10, 0.65, 0.5, -300},
        {"62.5 falls by the second table", 12.5, 0.65, 0.5, -200},
        {"neutral draws no amount", 0, 0.95, 0.0, 0},
    };
    for (const auto& c : cases) {
        auto s = stock();
        s->influence_stock(c.increase);
        script({c.outcome, c.amount});
        s->simulate();
        EXPECT_EQ(s->value, c.change) << c.name;
        // A rise or fall takes both draws, a neutral outcome only the first. If that changed,
        // every scripted sequence of several steps would read its numbers shifted by one.
        EXPECT_EQ(seams.rng.reals.size(), c.change == 0 ? 1u : 0u) << c.name;
    }
}

// Both inputs end at step 9999, so the next number would be 10000 and the history is replaced by a
// single zero entry. No draws are scripted because the result does not depend on them.
TEST_F(StockTest, StepReachingTenThousandStartsOver) {
    // The full history the game writes before starting over reads back too.
    for (const std::string& stored : {std::string("[[5, 700], [9998, 9999]]"), history_of(10000)}) {
        auto s = stock(stored);
        s->simulate();
        EXPECT_EQ(s->value, 0);
        EXPECT_EQ(s->step, 0);
        EXPECT_EQ(dir.read(kFile), "[[0], [0]]");
        EXPECT_EQ(s->value_history.steps, std::vector<long long>{0});
    }
}

TEST_F(StockTest, EveryHistoryItWritesReadsBack) {
    // Steps from a new history, from one saved mid-way and across the start
    // over at step 10000: each file written reads back as what was written.
    for (const std::string& stored : {std::string("[[0], [0]]"), std::string("[[100], [57]]"), history_of(9995)}) {
        auto s = stock(stored);
        // From history_of(9995) the last step is 9994: five calls reach 9999, the sixth starts
        // over at 0 and the remaining four end at step 4.
        for (int step = 0; step < 10; ++step) {
            s->simulate();
            // A second Stock on the file just written plays the part of the next program start, so
            // the writer may not produce anything the reader refuses.
            const Stock again("poopsi");
            ASSERT_EQ(again.value_history.steps, s->value_history.steps) << stored.substr(0, 40) << " step " << step;
            ASSERT_EQ(again.value_history.values, s->value_history.values);
        }
    }
}

TEST_F(StockTest, ValueStaysWithinWhatAHistoryMayHold) {
    // Written by the game, read back by the game: a stock at the bound stays there.
    auto s = stock("[[1000000000000000], [0]]");
    // A rise of 150 would pass the bound of 10^15, and a file holding such a value is refused on
    // loading. The value is therefore held at the bound while the step is still recorded.
    script({0.0, 0.0});
    s->simulate();
    EXPECT_EQ(s->value, 1'000'000'000'000'000LL);
    EXPECT_EQ(dir.read(kFile), "[[1000000000000000, 1000000000000000], [0, 1]]");
    EXPECT_NO_THROW(Stock("poopsi"));
    s = stock("[[-1000000000000000], [0]]");
    script({0.6, 0.0});
    s->simulate();
    EXPECT_EQ(s->value, -1'000'000'000'000'000LL);
}

TEST_F(StockTest, ResetWritesNothingUntilTheNextStep) {
    auto s = stock("[[100, 250], [0, 1]]");
    // The reset changes only the history in memory. The next step then writes from a lone zero at
    // step 0, and the old 100 and 250 leave the file.
    s->reset();
    EXPECT_EQ(s->value, 0);
    EXPECT_EQ(s->step, 0);
    EXPECT_EQ(dir.read(kFile), "[[100, 250], [0, 1]]");
    script({0.0, 0.0});
    s->simulate();
    EXPECT_EQ(dir.read(kFile), "[[0, 150], [0, 1]]");
}

TEST_F(StockTest, InfluenceKeepsWholeOrRealChances) {
    // Num keeps whether a number is whole or real, and the text shows it: 50 + 2.5 + 2.5 gives
    // 55.0, not 55. Reaching the cap exactly with 87.5 + 2.5 keeps the real 90.0, but 90 + 2.5
    // goes over it and is replaced by the whole 90, with the whole 0 for the fall. Rise, fall and
    // stay add up to 100 in each row.
    struct Case {
        const char* name;
        std::vector<Num> increases;
        const char *rise, *fall;
    } cases[] = {
        {"creation", {}, "50", "40"},
        {"one video", {2.5}, "52.5", "37.5"},
        {"two videos", {2.5, 2.5}, "55.0", "35.0"},
        {"87.5 reaches the cap as a real", {37.5, 2.5}, "90.0", "0.0"},
        {"above the cap stores the whole 90", {40, 2.5}, "90", "0"},
        {"whole increases stay whole", {10}, "60", "30"},
    };
    for (const auto& c : cases) {
        auto s = stock();
        for (const Num& inc : c.increases) s->influence_stock(inc);
        const auto [rise, fall] = s->get_percs();
        EXPECT_EQ(to_text(rise), c.rise) << c.name;
        EXPECT_EQ(to_text(fall), c.fall) << c.name;
        EXPECT_EQ(to_text(s->chance_stay), "10") << c.name;
    }
}

TEST_F(StockTest, MeanChangeFollowsTheRiseChance) {
    // The means depend on the amount tables. Up to a rise chance of 60 the rows fit an average
    // rise of 167.5 and an average fall of 230: 0.5 * 167.5 - 0.4 * 230 = -8.25. Above that they
    // fit 60 and 210: 0.625 * 60 - 0.275 * 210 = -20.25. Changing an amount or its weight means
    // working these numbers out again.
    struct Case {
        Num increase;
        double mean;
    } cases[] = {{0, -8.25}, {5, 11.625}, {10, 31.5}, {12.5, -20.25}, {20, 0.0}, {40, 54.0}};
    constexpr int kSteps = 200000;  // the spread of one step is ~190, so the mean is good to ~0.45
    for (const auto& c : cases) {
        auto s = stock();
        s->influence_stock(c.increase);
        double total = 0;
        for (int k = 0; k < kSteps; ++k) total += static_cast<double>(s->step_change());
        // Nothing is scripted, so the draws come from the fallback generator; the tolerance is
        // over four times the expected error to leave room for chance.
        EXPECT_NEAR(total / kSteps, c.mean, 2.0) << "rise chance " << to_text(s->chance_rise);
    }
}

TEST_F(StockTest, MalformedHistoryIsRejectedAndLeftAlone) {
    // Some entries sit just past a limit: history_of(10001) ends at step 10000, one above the
    // highest number a file may hold, and [[0, 0], [7, 9]] skips step 8.
    const std::string bad[] = {
        "",
        "nope",
        "{}",
        "[0, 0]",
        "[[0]]",
        "[[0], [0], [0]]",
        "[[], []]",
        "[[0, 1], [0]]",
        "[[0.5], [0]]",
        "[[0], [\"1\"]]",
        "[[0], [true]]",
        "[[1e30], [0]]",
        "[[99999999999999999999], [0]]",
        "[[0], [0]] trailing",
        // What the game never writes: values it cannot step, steps outside
        // 0..9999, more entries than steps taken, step numbers that go back,
        // repeat or skip one.
        "[[9223372036854775807], [0]]",
        "[[-9223372036854775808], [0]]",
        "[[1000000000000001], [0]]",
        "[[0], [10000]]",
        "[[0], [-1]]",
        "[[0, 0, 0], [5, 6, 1]]",
        history_of(10001),
        "[[100, 200, 300], [9, 5, 3]]",
        "[[100, 200], [3, 3]]",
        "[[0, 0, 0], [0, 1, 1]]",
        "[[0, 0, 0], [0, 1, 3]]",
        "[[0, 0], [7, 9]]",
    };
    for (const std::string& content : bad) {
        dir.write(kFile, content);
        try {
            Stock s("poopsi");
            ADD_FAILURE() << "accepted: " << content.substr(0, 80);
        } catch (const GameError& e) {
            // The message must name the file. An exception of another type is not caught here and
            // fails the test.
            EXPECT_NE(std::string(e.what()).find(kFile), std::string::npos) << e.what();
        }
        // Refusing a file must not rewrite it, or the content would be lost to whoever wants to
        // repair it.
        EXPECT_EQ(dir.read(kFile), content);
    }
    // A missing file is an error too, not a new stock, and the failed constructor must not create
    // one.
    std::filesystem::remove(dir.path() / kFile);
    EXPECT_THROW(Stock("poopsi"), GameError);
    EXPECT_FALSE(dir.exists(kFile));
}

TEST_F(StockTest, FailedWriteKeepsStepsForTheNextWrite) {
    auto s = stock();
    std::filesystem::remove(dir.path() / kFile);
    // The directory takes the file's name, so both writes below fail while the steps go on in
    // memory, to 150 and then 300.
    std::filesystem::create_directory(dir.path() / kFile);  // a file cannot replace it
    script({0.0, 0.0, 0.0, 0.0});
    EXPECT_NO_THROW(s->simulate());
    EXPECT_NO_THROW(s->simulate());
    EXPECT_EQ(s->step, 2);
    std::filesystem::remove(dir.path() / kFile);
    // The neutral outcome repeats 300, and this one successful write carries the two steps missed
    // before it as well.
    script({0.95});
    s->simulate();
    EXPECT_EQ(dir.read(kFile), "[[0, 150, 300, 300], [0, 1, 2, 3]]");
}

TEST(HistoryJson, OneLineWithCommaBlank) {
    std::string out;
    append_history_json(out, {{0, 150, -50}, {0, 1, 2}});
    EXPECT_EQ(out, "[[0, 150, -50], [0, 1, 2]]");
    // append_history_json adds to the end of the string, so the first result has to go.
    out.clear();
    // The bound of 10^15 is not applied here; the writer prints the full range of long long. The
    // lowest value is a subtraction because 9223372036854775808 alone does not fit the type.
    append_history_json(out, {{-9223372036854775807LL - 1}, {9223372036854775807LL}});
    EXPECT_EQ(out, "[[-9223372036854775808], [9223372036854775807]]");
}

// ---------------------------------------------------------------- chart

TEST(NiceAxis, RoundStepsCoverTheData) {
    // The axis ends on multiples of the step that enclose the data: -300 to 150 with step 100 goes
    // on to 200. Equal ends are widened by one step each way, 5 to 4..6, so a scale dividing by hi
    // - lo never meets zero there. The target count is only a wish: 0 to 1 asks for 7 and still
    // gets step 1.
    struct Case {
        double lo, hi;
        int target;
        double want_lo, want_hi, want_step;
    } cases[] = {
        {0, 150, 6, 0, 150, 50},       {-300, 150, 6, -300, 200, 100}, {0, 9999, 7, 0, 10000, 2000},
        {0, 1, 7, 0, 1, 1},            {5, 5, 6, 4, 6, 1},             {-20450, 3300, 6, -25000, 5000, 5000},
        {0, 0, 6, -1, 1, 1},           {57, 58, 7, 57, 58, 1},
    };
    for (const auto& c : cases) {
        const AxisTicks a = nice_axis(c.lo, c.hi, c.target);
        EXPECT_EQ(a.lo, c.want_lo) << c.lo << ".." << c.hi;
        EXPECT_EQ(a.hi, c.want_hi) << c.lo << ".." << c.hi;
        EXPECT_EQ(a.step, c.want_step) << c.lo << ".." << c.hi;
        // Dividing by the power of ten leaves the leading figure, 2000 / 1000 = 2, which must be
        // 1, 2 or 5.
        const double mantissa = a.step / std::pow(10.0, std::floor(std::log10(a.step)));
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << a.step;
        EXPECT_EQ(a.ticks().front(), a.lo);
        EXPECT_EQ(a.ticks().back(), a.hi);
    }
}

// 10000 points share 670 columns, about 15 to each, so one span has to stand for all points of its
// column without losing a peak.
TEST(Decimate, OneSpanPerColumnKeepingEveryExtreme) {
    const SDL_Rect plot{100, 50, 670, 400};
    std::vector<long long> xs, ys;
    for (long long k = 0; k < 10000; ++k) {
        xs.push_back(k);
        ys.push_back((k % 7) * 10);
    }
    ys[5000] = 5000;  // one spike must survive
    const AxisTicks ax = nice_axis(0, 9999, 7), ay = nice_axis(0, 5000, 6);
    const auto spans = decimate(xs, ys, ax, ay, plot);
    ASSERT_LE(spans.size(), static_cast<size_t>(plot.w));
    int top = plot.y + plot.h;
    for (size_t k = 0; k < spans.size(); ++k) {
        const auto& c = spans[k];
        if (k > 0) {
            EXPECT_GT(c.x, spans[k - 1].x);
        }
        // Rows count downwards, so lo is the upper end on screen. The span must enclose the rows
        // of the column's first and last points.
        EXPECT_LE(c.lo, std::min(c.first, c.last));
        EXPECT_GE(c.hi, std::max(c.first, c.last));
        top = std::min(top, c.lo);
    }
    EXPECT_EQ(top, plot.y) << "the spike reaches the top of the plot";

    // With fewer points than columns each point keeps its own span: x = 0 lands in the first
    // column, x = 2 in the last, and the value 10 on the top row.
    const auto sparse = decimate({0, 1, 2}, {0, 10, 0}, nice_axis(0, 2, 7), nice_axis(0, 10, 6), plot);
    ASSERT_EQ(sparse.size(), 3u);
    EXPECT_EQ(sparse[0].x, plot.x);
    EXPECT_EQ(sparse[2].x, plot.x + plot.w - 1);
    EXPECT_EQ(sparse[1].first, plot.y);
}

// Members are initialised in the order they are declared, so the SDL session must stand before the
// window. The destructor body destroys the window while the session is still alive.
class ChartTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    SdlSession sdl;
    SDL_Window* game = SDL_CreateWindow("game", 0, 0, 200, 100, 0);
    ~ChartTest() override { SDL_DestroyWindow(game); }

    static void push_window_event(Uint32 id, Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = id;
        SDL_PushEvent(&e);
    }
};

TEST_F(ChartTest, FirstFrameAtOnceThenOncePerInterval) {
    StockChart chart(game, "poopsi", "Value (quibbets)");
    std::vector<int> frames;
    // The interval is in milliseconds and the fake clock in seconds, so 0.999 is just short of it
    // and 1.000 meets it.
    chart.on_frame([&](int i) { frames.push_back(i); }, 1000);
    // Creating windows can queue events of its own; they are removed so that turn() finds none.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    EXPECT_EQ(chart.turn(), StockChart::Outcome::Open);
    EXPECT_EQ(frames, std::vector<int>{0});
    seams.clock.t += 0.999;
    chart.turn();
    EXPECT_EQ(frames.size(), 1u);
    seams.clock.t += 0.001;
    chart.turn();
    EXPECT_EQ(frames, (std::vector<int>{0, 1}));
    seams.clock.t += 5.5;  // a stall gives one frame, not a burst
    chart.turn();
    chart.turn();
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
}

TEST_F(ChartTest, OnlyCloseRequestsEndIt) {
    struct Case {
        const char* name;
        bool chart_window;
        Uint32 type;
        Uint8 window_event;
        StockChart::Outcome want;
    } cases[] = {
        {"chart closed", true, SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, StockChart::Outcome::Closed},
        {"game window closed", false, SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, StockChart::Outcome::QuitGame},
        {"program asked to end", false, SDL_QUIT, 0, StockChart::Outcome::QuitGame},
        {"game window click dropped", false, SDL_MOUSEBUTTONDOWN, 0, StockChart::Outcome::Open},
        {"game window shown again", false, SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, StockChart::Outcome::Open},
        {"chart exposed", true, SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, StockChart::Outcome::Open},
    };
    for (const auto& c : cases) {
        StockChart chart(game, "poopsi", "Value (quibbets)");
        chart.turn();
        // The turn before and this flush clear what the new window caused, leaving the pushed
        // event as the only one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        const Uint32 id = c.chart_window ? chart.window_id() : SDL_GetWindowID(game);
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_WINDOWEVENT) {
            e.window.windowID = id;
            e.window.event = c.window_event;
        } else if (c.type == SDL_MOUSEBUTTONDOWN) {
            e.button.windowID = id;
            e.button.button = 1;
        }
        SDL_PushEvent(&e);
        EXPECT_EQ(chart.turn(), c.want) << c.name;
        // SDL_PollEvent(nullptr) tells whether an event is waiting without removing it, so 0 shows
        // that turn() also consumes the events it ignores.
        EXPECT_EQ(SDL_PollEvent(nullptr), 0) << c.name << ": the event was taken";
    }
}

TEST_F(ChartTest, ClosingDropsWhatWasLeftForIt) {
    Uint32 id = 0;
    {
        StockChart chart(game, "poopsi", "Value (quibbets)");
        id = chart.window_id();
        // All three events are queued before turn() meets the first. The second request for the
        // chart's window must be gone when the block ends, while the game window's own must
        // survive, or the wish to quit would be lost.
        push_window_event(id, SDL_WINDOWEVENT_CLOSE);
        push_window_event(id, SDL_WINDOWEVENT_CLOSE);  // a second click on the close button
        push_window_event(SDL_GetWindowID(game), SDL_WINDOWEVENT_CLOSE);
        EXPECT_EQ(chart.turn(), StockChart::Outcome::Closed);
    }
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1) << "the game window's close request is kept";
    EXPECT_EQ(e.window.windowID, SDL_GetWindowID(game));
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST_F(ChartTest, DrawsTheLineInsideItsAxes) {
    StockChart chart(game, "poopsi", "Value (quibbets)");
    std::vector<long long> xs, ys;
    for (long long k = 0; k <= 100; ++k) {
        xs.push_back(57 + k);
        ys.push_back(k * 30 - 1000);
    }
    chart.plot(xs, ys);
    chart.redraw();
    // The data run from 57 to 157, and rounding outwards to multiples of 20 gives 40 and 160.
    EXPECT_EQ(chart.x_axis().lo, 40);
    EXPECT_EQ(chart.x_axis().hi, 160);
    EXPECT_LE(chart.y_axis().lo, -1000);
    EXPECT_GE(chart.y_axis().hi, 2000);

    // The line runs from the lower left to the upper right: look for its ink in
    // a few columns and expect it higher up further right.
    const SDL_Rect& p = chart.plot_area();
    // Scans downwards and returns the first inked row, that is the highest ink in the column, or
    // -1 when there is none.
    auto line_row = [&](int col) {
        for (int row = p.y; row < p.y + p.h; ++row) {
            const auto c = test::pixel(chart.surface(), col, row);
            if (c[2] - c[0] > 60) return row;  // blue ink, antialiased edges included
        }
        return -1;
    };
    const AxisTicks& ax = chart.x_axis();
    // Puts the axis ends on the first and last columns: 70 lies (70 - 40) / 120, a quarter of the
    // way across.
    auto col_of = [&](double x) { return p.x + static_cast<int>(std::lround((x - ax.lo) * (p.w - 1) / (ax.hi - ax.lo))); };
    const int left = line_row(col_of(70)), mid = line_row(col_of(107)), right = line_row(col_of(150));
    ASSERT_GE(left, 0);
    ASSERT_GE(mid, 0);
    ASSERT_GE(right, 0);
    // Rows grow downwards, so a rising line has falling row numbers.
    EXPECT_GT(left, mid);
    EXPECT_GT(mid, right);
    EXPECT_EQ(line_row(col_of(50)), -1) << "nothing left of the first point";
}

TEST_F(ChartTest, ARedrawLeavesNothingOfTheLastFrame) {
    // Whatever the line's clipping did to the window surface, the next frame's
    // axis labels (outside the plot area) must still be drawn.
    std::vector<long long> xs, ys;
    for (long long k = 0; k <= 14; ++k) {
        xs.push_back(k);
        ys.push_back(k % 3 == 0 ? -150 : 100);
    }
    StockChart stepped(game, "poopsi", "Value (quibbets)");
    stepped.plot(xs, ys);
    stepped.redraw();
    // The new -300 lies below the earlier low of -150, so the y axis and its labels change between
    // the two redraws. Old ink or a missing label then shows up against a chart that saw only the
    // final data.
    xs.push_back(15);
    ys.push_back(-300);
    stepped.plot(xs, ys);
    stepped.redraw();

    StockChart fresh(game, "poopsi", "Value (quibbets)");
    fresh.plot(xs, ys);
    fresh.redraw();
    SDL_Surface* a = stepped.surface();
    SDL_Surface* b = fresh.surface();
    ASSERT_EQ(a->h * a->pitch, b->h * b->pitch);
    int differing = 0;
    for (int row = 0; row < a->h; ++row)
        for (int col = 0; col < a->w; ++col)
            if (test::pixel(a, col, row) != test::pixel(b, col, row)) ++differing;
    EXPECT_EQ(differing, 0);
}


TEST_F(ChartTest, MarksThePricePaidAndLabelsTheXAxis) {
    std::vector<long long> xs, ys;
    for (long long k = 0; k <= 20; ++k) {
        xs.push_back(k);
        ys.push_back(100 + 10 * k);
    }
    StockChart plain(game, "poopsi", "Value (quibbets)");
    plain.plot(xs, ys);
    plain.redraw();
    StockChart held(game, "poopsi", "Value (quibbets)");
    held.set_x_label("Step");
    // Paid below everything the line shows: the y range reaches down to it.
    held.mark_paid(-150);
    held.plot(xs, ys);
    held.redraw();
    EXPECT_LE(held.y_axis().lo, -150);
    EXPECT_GT(plain.y_axis().lo, -150);

    const SDL_Rect& p = held.plot_area();
    const AxisTicks& ay = held.y_axis();
    // The bottom row stands for ay.lo and the top row for ay.hi, so this is the row where the paid
    // price is drawn.
    const int row = p.y + p.h - 1 - static_cast<int>(std::lround((-150 - ay.lo) * (p.h - 1) / (ay.hi - ay.lo)));
    // Dashes in the paid colour across the plot: ink and gaps alternate.
    int ink = 0, gaps = 0;
    for (int col = p.x; col < p.x + p.w; ++col) {
        const auto c = test::pixel(held.surface(), col, row);
        (c[0] > 180 && c[1] < 140 && c[2] < 60) ? ++ink : ++gaps;
    }
    // Ink and gaps together make up p.w; a solid line would fail the second check and a sparse one
    // the first.
    EXPECT_GT(ink, p.w / 2);
    EXPECT_GT(gaps, p.w / 4);
    // The label "paid -150" above the line, at the plot's right end.
    int label_ink = 0;
    for (int y = row - 20; y < row - 1; ++y)
        for (int x = p.x + p.w - 90; x < p.x + p.w; ++x) {
            const auto c = test::pixel(held.surface(), x, y);
            // Looser limits than for the dashes, because thin letters are mostly blended with the
            // background.
            if (c[0] > 150 && c[2] < 120 && c[0] - c[2] > 80) ++label_ink;
        }
    EXPECT_GT(label_ink, 20);
    // The x label sits under the axis's numbers, inside the window.
    int below = 0;
    // Starting 26 rows below the plot passes over the axis numbers, so anything that is not white
    // here belongs to the label.
    for (int y = p.y + p.h + 26; y < held.surface()->h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x)
            if (test::pixel(held.surface(), x, y) != std::array<int, 3>{255, 255, 255}) ++below;
    EXPECT_GT(below, 20);
    // Without either, nothing is drawn there (the chart as it was).
    int plain_below = 0;
    for (int y = p.y + p.h + 26; y < plain.surface()->h; ++y)
        for (int x = p.x; x < p.x + p.w; ++x)
            if (test::pixel(plain.surface(), x, y) != std::array<int, 3>{255, 255, 255}) ++plain_below;
    EXPECT_EQ(plain_below, 0);
}

}  // namespace
}  // namespace qc
