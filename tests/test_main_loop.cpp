#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include <filesystem>

#include "screens/apps/like_sub_hack_app.h"
#include "screens/chart_screen.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"
#include "test_support.h"

namespace qc {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
};

TEST_F(MainLoopTest, StartsWithCaptionAndAResizableWindowOverTheFixedFrame) {
    Main m;
    EXPECT_STREQ(SDL_GetWindowTitle(m.window), "Quibbet Clicker");
    // No display to fit under the dummy driver: the window at the frame's size.
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(SDL_GetWindowFlags(m.window) & SDL_WINDOW_RESIZABLE);
    int min_w = 0, min_h = 0;
    SDL_GetWindowMinimumSize(m.window, &min_w, &min_h);
    EXPECT_GE(min_w, 600);
    EXPECT_GE(min_h, 300);
    // Widgets draw on the frame, whatever the window's size.
    EXPECT_EQ(m.surface->w, 1200);
    EXPECT_EQ(m.surface->h, 600);
    const auto rect = [](const SDL_Rect& r) { return std::array<int, 4>{r.x, r.y, r.w, r.h}; };
    EXPECT_EQ(rect(kAppPane), (std::array<int, 4>{400, 0, 800, 600}));
    EXPECT_EQ(rect(kLeftPane), (std::array<int, 4>{0, 0, 400, 600}));
}

TEST_F(MainLoopTest, PassiveIncomeAddsATenthOfPpsEachPass) {
    dir.write("data/users/user.json", "[0, 0, 25, 0, 5, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]");
    Main m;
    const double t0 = seams.clock.t;
    for (int k = 0; k < 4; ++k) run_pass(m);
    EXPECT_EQ(m.progress.quibbets.value(), 10.0);
    EXPECT_NEAR(seams.clock.t - t0, 0.4, 1e-5) << "each pass waits 100 ms";
}

// The game's clock as a turn sees it: the host alone may sleep on it.
struct NoSleepClock final : Clock {
    explicit NoSleepClock(test::FakeClock& c) : base(c) {}
    double now() override { return base.now(); }
    int day_of_month() override { return base.day_of_month(); }
    void sleep_ms(int ms) override { ADD_FAILURE() << "a turn slept " << ms << " ms"; }
    test::FakeClock& base;
};

TEST_F(MainLoopTest, ATurnReturnsAtOnceAndAsksToBeCalledWhenItsWaitIsDue) {
    // 25 pps: each pass earns 2.5, after its wait.
    const struct {
        const char* what;
        bool click;                     // on the quibbet, before the pass: its effects' frames
        std::vector<int> wanted_ms;     // what each call asks for, from its own time
    } cases[] = {
        {"a still pass", false, {100, 0}},
        {"a pass with a click's effects", true, {25, 25, 25, 25, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameDir fresh;
        fresh.write("data/users/user.json", "[0, 0, 25, 0, 5, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]");
        Main m;
        run_pass(m);
        const Num before = m.progress.quibbets;
        if (c.click) test::push_click(m.window, test::point_of(m, "quibbet"));
        NoSleepClock strict(seams.clock);
        use_clock(&strict);
        const long long turns = m.turns_finished;
        std::vector<int> asked;
        double called_at = seams.clock.t;
        while (m.turns_finished == turns && asked.size() < 10) {
            const double wake = m.turn(called_at);
            asked.push_back(ms_until(wake, called_at));
            if (m.turns_finished == turns) {
                // Called before its time, it does nothing and asks for the same.
                EXPECT_EQ(m.turn(called_at), wake);
                EXPECT_EQ(m.progress.quibbets.value(), (before + (c.click ? Num(1) : Num(0))).value())
                    << "income only after the wait";
            }
            seams.clock.t = called_at = wake;
        }
        use_clock(&seams.clock);
        EXPECT_EQ(asked, c.wanted_ms);
        EXPECT_EQ(m.progress.quibbets.value(), before.value() + (c.click ? 1 : 0) + 2.5);
    }
}

TEST_F(MainLoopTest, TheStillRoundEndAsksForItsNextTurnAfterItsPause) {
    dir.write("data/users/user.json", "[20000, 109, 50, 0, 0, 0, 11, 18992, 10, 110, 500, \"\", 0, false, 13, 1, 1, 5, 10]");
    Main m;
    test::push_click(m.window, test::point_of(m, "bear"));  // the 110th feeding
    run_pass(m);
    run_turn(m);  // the round end on top, its first frame shown
    ASSERT_EQ(m.screens.turn_screen(), m.round_end.get());
    NoSleepClock strict(seams.clock);
    use_clock(&strict);
    const double now = seams.clock.t;
    const long long turns = m.turns_finished;
    const double wake = m.turn(now);
    use_clock(&seams.clock);
    EXPECT_EQ(m.turns_finished, turns + 1) << "no wait before its frame";
    EXPECT_EQ(ms_until(wake, now), kStillScreenPauseMs);
}

TEST_F(MainLoopTest, AChartsTurnReturnsAtOnceAndItsStockStepsOnItsOwnTime) {
    Main m;
    run_pass(m);
    Stock& stock = *m.game->apps->stocks->stocks.front();
    seams.clock.t += 10;  // past the stock's start-up gate
    m.open(std::make_unique<ChartScreen>(&m, stock, std::nullopt));
    run_turn(m);  // the turn that asked for it
    ASSERT_NE(dynamic_cast<ChartScreen*>(m.screens.turn_screen()), nullptr);
    NoSleepClock strict(seams.clock);
    use_clock(&strict);
    // Its first look draws it and steps its stock; then it asks to look again
    // soon, and steps the stock once a second.
    const long long first = stock.step;
    double now = seams.clock.t;
    std::vector<long long> steps;
    for (int k = 0; k < 120 && seams.clock.t - now < 2.05; ++k) {
        const double wake = m.turn(seams.clock.t);
        // At once after events came (its window's own), else within a short slice.
        ASSERT_GE(ms_until(wake, seams.clock.t), 0);
        ASSERT_LE(ms_until(wake, seams.clock.t), 20);
        seams.clock.t = wake;
        if (steps.empty() || steps.back() != stock.step) steps.push_back(stock.step);
    }
    use_clock(&seams.clock);
    EXPECT_EQ(steps, (std::vector<long long>{first + 1, first + 2, first + 3}));
}

// A screen whose frame does what a frame must not, or nothing.
struct MeddlingScreen final : Screen {
    std::function<void(Screen&)> meddle;
    void handle(const Event&) override {}
    // A draw may not change its screen: this one breaks the rule on purpose.
    bool draw() const override {
        meddle(const_cast<MeddlingScreen&>(*this));
        return true;
    }
};

TEST_F(MainLoopTest, ADebugBuildCatchesAFrameThatChangesTheGame) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is in debug builds only";
#endif
    const struct {
        const char* what;
        std::function<void(Main&, Screen&)> meddle;
        bool caught;
    } cases[] = {
        {"draws only", [](Main& m, Screen&) { fill_rect(m.surface, nullptr, kBlack); }, false},
        {"earns", [](Main& m, Screen&) { m.progress.earn(5); }, true},
        {"steps a stock", [](Main& m, Screen&) { m.game->apps->stocks->stocks[0]->simulate(); }, true},
        {"asks for a chart", [](Main& m, Screen&) { m.game->apps->stocks->stocks[1]->chart_wanted = true; }, true},
        {"buys an app", [](Main& m, Screen&) { m.progress.apps_bought_this_round.push_back(kMarketName); }, true},
        {"closes itself", [](Main& m, Screen& self) { m.close(self); }, true},
        // What a step prepares: a text, a colour, an app's own state.
        {"prepares a text", [](Main& m, Screen&) { m.game->left.quibbet_counter->prep_msg("1 quibbets"); }, true},
        {"colours a text", [](Main& m, Screen&) { m.game->apps->stocks->buy_stock_btns[0]->text_color = kAlertRed; },
         true},
        {"changes what an app shows", [](Main& m, Screen&) { m.game->apps->booster->keywords_shown = true; }, true},
        {"starts a fading number", [](Main& m, Screen&) { m.game->left.floaters.push_back({nullptr, {0, 0}, 0}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Main m;
        seams.clock.t += 10;  // past the stocks' start-up gate
        auto screen = std::make_unique<MeddlingScreen>();
        screen->meddle = [&m, &c](Screen& self) { c.meddle(m, self); };
        m.open(std::move(screen));
        m.screens.settle();
        if (c.caught) EXPECT_THROW(run_turn(m), std::logic_error);
        else EXPECT_NO_THROW(run_turn(m));
    }
}

TEST_F(MainLoopTest, ZeroIncomeStillMakesTheCountReal) {
    Main m;
    EXPECT_FALSE(m.progress.quibbets.real);
    run_pass(m);
    EXPECT_TRUE(m.progress.quibbets.real);
    EXPECT_EQ(m.progress.quibbets.value(), 0.0);
}

struct ExitCase {
    const char* name;
    void (*push)();
};

TEST_F(MainLoopTest, CloseAndF11SaveAndEndWithSuccess) {
    const ExitCase cases[] = {
        {"close request", [] { test::push_quit(); }},
        {"F11", [] { test::push_key(SDLK_F11); }},
    };
    for (const auto& c : cases) {
        test::GameDir fresh;
        Main m;
        m.progress.quibbets = 42;
        m.progress.t_bear_fed = 3;
        c.push();
        EXPECT_EQ(run_game(m), 0) << c.name;
        EXPECT_EQ(fresh.read("data/users/user.json"),
                  "[42, 3, 0, 0, 0, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]")
            << c.name;
        EXPECT_EQ(m.window, nullptr) << c.name << ": the window is closed";
    }
}

TEST_F(MainLoopTest, AFailedSaveOnExitIsNotASuccess) {
    Main m;
    std::filesystem::remove(dir.path() / "data/videos.json");
    std::filesystem::create_directory(dir.path() / "data/videos.json");
    test::push_quit();
    EXPECT_EQ(run_game(m), 1);
    ASSERT_EQ(m.exit_errors.size(), 1u) << "the message box lists what failed";
    EXPECT_NE(m.exit_errors[0].find("data/videos.json"), std::string::npos) << m.exit_errors[0];
}

TEST_F(MainLoopTest, AFailureDuringPlayStillSavesTheStatistics) {
    Main m;
    m.progress.quibbets = 42;
    m.progress.t_bear_fed = 7;
    // The bear's picture is read every frame: gone, the frame cannot be drawn.
    std::filesystem::remove(dir.path() / "images/bear0.png");
    EXPECT_THROW(run_game(m), GameError);
    EXPECT_EQ(dir.read("data/users/user.json").substr(0, 8), "[42, 7, ") << "progress lost with the failure";
}

TEST_F(MainLoopTest, AStockHistoryTheDiskRefusedIsWrittenOnExit) {
    // A history write fails during play; the exit writes it, or fails with it.
    for (const bool still_failing : {false, true}) {
        test::GameDir fresh;
        Main m;
        Stock& poopsi = *m.game->apps->stocks->stocks[1];
        const auto file = fresh.path() / "data/stocks/poopsi.json";
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        poopsi.value_history = {{0, 150}, {0, 1}};
        EXPECT_FALSE(poopsi.write_history());
        if (!still_failing) std::filesystem::remove(file);
        test::push_quit();
        EXPECT_EQ(run_game(m), still_failing ? 1 : 0) << still_failing;
        if (!still_failing) EXPECT_EQ(fresh.read("data/stocks/poopsi.json"), "[[0, 150], [0, 1]]");
        else EXPECT_FALSE(m.exit_errors.empty());
    }
}

// ---------------------------------------------------------------- saves between exits

// pps 25 (5 subscribers at level 0): each pass earns 2.5 quibbets.
constexpr const char* kEarning = "[0, 0, 25, 0, 5, 0, 1, 25, 0, 10, 500, \"\", 0, false, 13, 0, 1, 5, 10]";

// Counts the replaces of each file, as the rename that ends each.
struct CountingOps final : FileOps {
    std::map<std::string, int> replaced;
    int rename(const char* from, const char* to) override {
        ++replaced[to];
        return FileOps::rename(from, to);
    }
};

struct UseOps {
    explicit UseOps(FileOps* ops) { use_file_ops(ops); }
    ~UseOps() { use_file_ops(nullptr); }
};

TEST_F(MainLoopTest, AKillLosesOnlyThePlaySinceTheLastMinute) {
    // The game plays `passes` passes of 100 ms in a child that is then killed
    // with SIGKILL, as a crash or a power cut ends it: no exit, no save. The
    // next start finds what the last save between exits wrote.
    struct Case {
        int passes;
        double quibbets;  // 2.5 a pass, as saved at the last whole minute
    };
    const Case cases[] = {
        {599, 0},      // not yet a minute: nothing saved since the start
        {600, 1500},   // the save at the minute
        {1500, 3000},  // two minutes saved, the half minute since lost
    };
    for (const Case& c : cases) {
        test::GameDir fresh;
        fresh.write("data/users/user.json", kEarning);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(120);
            Main m;
            for (int k = 0; k < c.passes; ++k) run_pass(m);
            ::kill(::getpid(), SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.passes << ": status " << status;
        Main again;
        EXPECT_EQ(again.progress.quibbets.value(), c.quibbets) << c.passes << " passes";
        if (c.quibbets > 0) {
            EXPECT_EQ(fresh.read("data/users/user.json.bak"), fresh.read("data/users/user.json")) << c.passes;
        }
    }
}

TEST_F(MainLoopTest, TheSaveBetweenExitsWritesWhatTheExitWrites) {
    // A bought channel with a living video: every file the exit writes has content.
    dir.write("data/users/user.json", kEarning);
    dir.write("data/users/purchased_apps.json", R"(["DoZize"])");
    dir.write("data/videos.json", R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], )" +
                                      std::to_string(seams.clock.t) + R"(, "poopsi"]})");
    std::filesystem::copy_file(dir.path() / "images/quibbet.png", dir.path() / "images/posts/123456.png");
    CountingOps ops;
    UseOps use(&ops);
    Main m;
    const std::string files[] = {"data/users/user.json", "data/users/purchased_apps.json", "data/videos.json"};
    for (int k = 0; k < 599; ++k) run_pass(m);
    for (const auto& f : files) EXPECT_EQ(ops.replaced[f], 0) << f << ": saved before the minute";
    run_pass(m);
    std::map<std::string, std::string> saved;
    for (const auto& f : files) {
        EXPECT_EQ(ops.replaced[f], 1) << f << ": once at the minute";
        EXPECT_EQ(ops.replaced[f + ".bak"], 1) << f << ": its last good copy";
        saved[f] = dir.read(f);
        EXPECT_EQ(dir.read(f + ".bak"), saved[f]) << f;
    }
    // Nothing moves between that save and an exit now: the exit writes the same bytes.
    test::push_quit();
    EXPECT_EQ(run_game(m), 0);
    for (const auto& f : files) {
        EXPECT_EQ(ops.replaced[f], 2) << f;
        EXPECT_EQ(dir.read(f), saved[f]) << f;
    }
}

// How many passes of 100 ms go by before the statistics are saved, after
// `jump` seconds of the clock passed in the tenth pass; 0 when none comes
// within 700 passes.
int passes_to_first_save(test::FakeClock& clock, double jump) {
    test::GameDir fresh;
    CountingOps ops;
    UseOps use(&ops);
    Main m;
    for (int k = 1; k <= 700; ++k) {
        if (k == 10) clock.t += jump;
        run_pass(m);
        if (ops.replaced["data/users/user.json"] > 0) return k;
    }
    return 0;
}

TEST_F(MainLoopTest, TimeWithoutPlayNeitherHastensNorStopsTheSaves) {
    // The chart window is modal and earns nothing, a machine asleep earns
    // nothing, and a clock set back must not hold the saves off for an hour.
    const std::pair<const char*, double> cases[] = {
        {"nothing odd", 0},
        {"an hour within one pass (the chart open, the machine asleep)", 3600},
        {"the clock set back an hour", -3600},
    };
    for (const auto& [name, jump] : cases) {
        const int passes = passes_to_first_save(seams.clock, jump);
        EXPECT_GE(passes, 590) << name << ": saved after " << passes << " passes";
        EXPECT_LE(passes, 610) << name << ": saved after " << passes << " passes";
    }
}

TEST_F(MainLoopTest, TheRoundEndWritesNothingOfItsOwnAndPlayAfterItIsCountedAfresh) {
    // 50 s of play, then the 110th feeding, five minutes on the round-end
    // sequence, and play again.
    dir.write("data/users/user.json", "[20000, 109, 50, 0, 0, 0, 11, 18992, 10, 110, 500, \"\", 0, false, 13, 1, 1, 5, 10]");
    CountingOps ops;
    UseOps use(&ops);
    Main m;
    for (int k = 0; k < 500; ++k) run_pass(m);
    ASSERT_EQ(ops.replaced["data/users/user.json"], 0);

    test::PauseHook hook(seams.clock);
    use_clock(&hook);
    int frames = 0, at_first_frame = 0, in_sequence = -1, passes_after = 0, after_round = 0, saved_after = 0;
    hook.each = [&](int) {
        const int written = ops.replaced["data/users/user.json"];
        if (m.round_end->end_screen_running) {
            seams.clock.t += 10;  // each frame of the sequence shown for ten seconds
            if (++frames == 1) at_first_frame = written;
            if (frames == 30) {
                in_sequence = written - at_first_frame;
                test::push_click(m.window, test::point_of(m, "skip"));  // "Skip"
            }
        } else if (frames > 0) {
            if (++passes_after == 1) after_round = written;
            if (!saved_after && written > after_round) saved_after = passes_after;
            if (saved_after || passes_after > 700) test::push_quit();
        }
    };
    test::push_click(m.window, test::point_of(m, "bear"));  // the 110th feeding
    EXPECT_EQ(run_game(m), 0);
    use_clock(&seams.clock);
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(in_sequence, 0) << "the sequence's files were on disk when it began";
    // The hook sees a save in the pause of the pass after it.
    EXPECT_GE(saved_after, 595) << "the round end's time is no play";
    EXPECT_LE(saved_after, 610);
}

// ---------------------------------------------------------------- files that are no save

namespace fs = std::filesystem;

using test::StartOutcome;
using test::start_in_child;

enum class Oddity { Fifo, Folder, EndlessDevice, TooLarge, Huge, VastPicture };

// Puts the odd thing at `rel`; returns what the error must say.
std::string make_oddity(const fs::path& root, const std::string& rel, Oddity kind) {
    const fs::path p = root / rel;
    fs::remove(p);
    switch (kind) {
        case Oddity::Fifo:
            EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
            return "is not a regular file";
        case Oddity::Folder:
            fs::create_directory(p);
            return "is a folder, not a file";
        case Oddity::EndlessDevice:
            fs::create_symlink("/dev/zero", p);
            return "is not a regular file";
        case Oddity::TooLarge: {
            // Sparse: one byte over the bound costs no disk.
            const long long limit = rel.ends_with(".png") ? kPictureFileLimit : kDataFileLimit;
            std::ofstream(p) << "[";
            fs::resize_file(p, static_cast<uintmax_t>(limit) + 1);
            return "is " + std::to_string(limit + 1) + " bytes, larger than";
        }
        case Oddity::Huge:
            // 200 MB, sparse: refused by its size before a byte is read.
            std::ofstream(p) << "[";
            fs::resize_file(p, 200u << 20);
            return "is 209715200 bytes, larger than";
        case Oddity::VastPicture:
            // A header that claims 160 MB of pixels: past the budget, refused before decoding.
            std::ofstream(p, std::ios::binary) << test::grey_png(8000, 5001, false);
            return "is a picture of 8000 x 5001 pixels, more than";
    }
    return "";
}

// What is at `p` now, without following a last symbolic link.
std::string file_kind(const fs::path& p) {
    const fs::file_status st = fs::symlink_status(p);
    if (fs::is_symlink(st)) return "link to " + fs::read_symlink(p).string();
    if (fs::is_fifo(st)) return "fifo";
    if (fs::is_directory(st)) return "folder of " + std::to_string(std::distance(fs::directory_iterator(p), {}));
    if (fs::is_regular_file(st))
        return "file of " + std::to_string(fs::file_size(p)) + " bytes from " +
               std::to_string(fs::last_write_time(p).time_since_epoch().count());
    return "other";
}

// Every file under data/ and images/posts/ with its kind and size: a start that
// ends in an error writes none of them.
std::string saves_snapshot(const fs::path& root) {
    std::string out;
    for (const char* folder : {"data", "images/posts"})
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            out += fs::relative(e.path(), root).string() + ": " + file_kind(e.path()) + "\n";
    return out;
}

TEST_F(MainLoopTest, OddFilesInPlaceOfSavesOrPicturesStopTheStartUntouched) {
    const char* files[] = {
        "data/users/user.json",  "data/users/purchased_apps.json", "data/videos.json",
        "data/keywords.json",    "data/stocks/abibos.json",        "fonts/porky_font.ttf",
    };
    const std::pair<Oddity, const char*> kinds[] = {
        {Oddity::Fifo, "FIFO"},
        {Oddity::Folder, "folder"},
        {Oddity::EndlessDevice, "link to /dev/zero"},
        {Oddity::TooLarge, "too large"},
        {Oddity::Huge, "200 MB"},
        {Oddity::VastPicture, "a picture of 8000 x 5001"},
    };
    for (const char* rel : files) {
        for (const auto& [kind, kind_name] : kinds) {
            const std::string name = std::string(rel) + " as " + kind_name;
            const bool font = std::string(rel).starts_with("fonts/");
            if (font && (kind == Oddity::TooLarge || kind == Oddity::Huge)) continue;  // the font library reads only what it needs
            if (kind == Oddity::VastPicture && !std::string(rel).ends_with(".png")) continue;
            test::GameDir fresh;
            // A video whose picture is the odd file.
            fresh.write("data/videos.json",
                        R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1799999990.5, "poopsi"]})");
            fs::copy_file(fresh.path() / "images/quibbet.png", fresh.path() / "images/posts/123456.png");
            if (font) {
                fs::remove_all(fresh.path() / "fonts");
                fs::create_directory(fresh.path() / "fonts");
            }
            const std::string says = make_oddity(fresh.path(), rel, kind);
            const std::string before = file_kind(fresh.path() / rel);
            const std::string saves = saves_snapshot(fresh.path());
            const StartOutcome out = start_in_child();
            const char* ended[] = {"an error", "a started game", "blocked, killed by the alarm",
                                   "a crash or another exception"};
            EXPECT_EQ(out.kind, StartOutcome::Error) << name << ": " << ended[out.kind] << " " << out.message;
            EXPECT_NE(out.message.find(rel), std::string::npos) << name << ": " << out.message;
            EXPECT_NE(out.message.find(says), std::string::npos) << name << ": " << out.message;
            EXPECT_EQ(file_kind(fresh.path() / rel), before) << name;
            EXPECT_EQ(saves_snapshot(fresh.path()), saves) << name;
        }
    }
}

// Contents a byte fuzzer cannot reach (too long) or that a player's tools
// make, and a link out of the folder: each save ends loaded or in an error
// naming it, without a crash, a hang or a write.
TEST_F(MainLoopTest, DeepNestingBadTextDuplicateKeysAndLinksOutEndLoadedOrNamed) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deep_open = std::string(100000, '[') + std::string(99999, ']');
    const std::string deep_object = [] {
        std::string s;
        for (int k = 0; k < 100000; ++k) s += "{\"a\": ";
        s += "0";
        s += std::string(100000, '}');
        return s;
    }();
    struct Content {
        const char* name;
        std::string text;
    };
    const Content contents[] = {
        {"100000 nested lists", deep},
        {"100000 nested lists, one unclosed", deep_open},
        {"100000 nested objects", deep_object},
        {"invalid UTF-8", "[\"\xff\xfe\xc3\x28\", \"\xed\xa0\x80\"]"},
        {"duplicate keys", R"({"123456": 1, "123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1.5, "poopsi"]})"},
    };
    const char* files[] = {"data/users/user.json", "data/users/purchased_apps.json", "data/videos.json",
                           "data/keywords.json", "data/stocks/abibos.json", "data/preferences.json"};
    for (const char* rel : files) {
        for (const auto& c : contents) {
            const std::string name = std::string(rel) + " holding " + c.name;
            test::GameDir fresh;
            fresh.write(rel, c.text);
            // The picture of the duplicated video, so that the last record wins and loads.
            if (std::string(rel) == "data/videos.json")
                fs::copy_file(fresh.path() / "images/quibbet.png", fresh.path() / "images/posts/123456.png");
            const std::string saves = saves_snapshot(fresh.path());
            const StartOutcome out = start_in_child();
            EXPECT_TRUE(out.kind == StartOutcome::Started ||
                        (out.kind == StartOutcome::Error && out.message.starts_with(std::string(rel) + ": ")))
                << name << ": " << out.kind << " " << out.message;
            EXPECT_EQ(saves_snapshot(fresh.path()), saves) << name;
        }
        // A save that is a link to a good file outside the folder is read
        // through the link; the start writes neither the link nor its target.
        test::GameDir fresh;
        const fs::path outside = fs::temp_directory_path() / ("qc-outside-" + std::to_string(::getpid()));
        fs::copy_file(fresh.path() / rel, outside, fs::copy_options::overwrite_existing);
        fs::remove(fresh.path() / rel);
        fs::create_symlink(outside, fresh.path() / rel);
        const std::string saves = saves_snapshot(fresh.path());
        const std::string target = file_kind(outside);
        const StartOutcome out = start_in_child();
        EXPECT_EQ(out.kind, StartOutcome::Started) << rel << " as a link out: " << out.message;
        EXPECT_EQ(saves_snapshot(fresh.path()), saves) << rel;
        EXPECT_EQ(file_kind(outside), target) << rel;
        fs::remove(outside);
    }
}

// images/, images/posts/, fonts/ and sounds/ hold only the game's own files:
// where one is a link into a folder elsewhere, the start stops before anything
// there is deleted or written. data/ is the player's to put anywhere (a synced folder): it is
// followed, and its sweep removes only the game's own temporaries.
TEST_F(MainLoopTest, ASaveFolderSwappedForALinkDuringPlayIsNotWrittenThrough) {
    // data/users or data/stocks put back as a link to a copy elsewhere while
    // the game runs: every save of theirs is refused with the reason, and
    // nothing lands outside the game folder.
    for (const std::string linked : {"data/users", "data/stocks"}) {
        test::GameDir fresh;
        Main m;
        ASSERT_TRUE(m.save_progress()) << linked;
        const fs::path elsewhere = fresh.path().string() + "-elsewhere";
        fs::rename(fresh.path() / linked, elsewhere);
        fs::create_directory_symlink(elsewhere, fresh.path() / linked);
        const auto listing = [&] {
            std::map<std::string, std::string> files;
            for (const auto& e : fs::directory_iterator(elsewhere)) {
                std::ifstream in(e.path());
                files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
            return files;
        };
        const auto before = listing();
        m.progress.quibbets = 77;
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.save_progress(), linked == "data/stocks") << linked << ": the histories wait for a step";
        // What each step of the market writes.
        for (auto& stock : m.game->apps->stocks->stocks) EXPECT_EQ(stock->write_history(), linked == "data/users");
        test::push_quit();
        EXPECT_EQ(run_game(m), 1) << linked << ": the exit cannot save either";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(linked + " is a link, not a folder of the game's own"), std::string::npos)
            << linked << ": " << said;
        EXPECT_EQ(listing(), before) << linked << ": written through the link";
        fs::remove(fresh.path() / linked);
        fs::remove_all(elsewhere);
    }
}

TEST_F(MainLoopTest, LinkedPictureFoldersStopTheStartAndALinkedDataFolderIsFollowed) {
    // A folder of the player's, with what the sweeps of images/posts would
    // take for the game's: pictures no video owns and a picture's temporary.
    // The saves' folders in data/ too, with what the start's sweep of temporaries would take.
    const char* theirs[] = {"654321.png", "123456.png", ".654321.png.Qw3rTy", ".user.json.a1B2c3", ".poopsi.json.abcdef"};
    for (const char* linked : {"images/posts", "images", "fonts", "sounds", "data/users", "data/stocks"}) {
        test::GameDir fresh;
        const fs::path elsewhere = fresh.path().string() + "-elsewhere";
        fs::rename(fresh.path() / linked, elsewhere);
        fs::create_directory_symlink(elsewhere, fresh.path() / linked);
        const fs::path pictures = std::string(linked) == "images" ? elsewhere / "posts" : elsewhere;
        for (const char* name : theirs) std::ofstream(pictures / name) << "the player's";
        const auto there = std::distance(fs::directory_iterator(pictures), {});
        const StartOutcome out = start_in_child();
        EXPECT_EQ(out.kind, StartOutcome::Error) << linked << ": " << out.message;
        EXPECT_TRUE(out.message.starts_with(std::string(linked) + " is a link, not a folder of the game's own"))
            << out.message;
        for (const char* name : theirs) EXPECT_TRUE(fs::exists(pictures / name)) << linked << ": " << name << " deleted";
        EXPECT_EQ(std::distance(fs::directory_iterator(pictures), {}), there) << linked;
        EXPECT_TRUE(fs::is_symlink(fresh.path() / linked)) << linked;
        fs::remove_all(elsewhere);
    }

    test::GameDir fresh;
    const fs::path elsewhere = fresh.path().string() + "-synced";
    fs::rename(fresh.path() / "data", elsewhere);
    fs::create_directory_symlink(elsewhere, fresh.path() / "data");
    const char* ours[] = {"users/.user.json.a1B2c3", ".videos.json.Zz9Zz9", "stocks/.poopsi.json.abcdef"};
    const char* strangers[] = {"users/.notes.json.abcdef", "users/user.json.a1B2c3"};
    for (const char* f : ours) std::ofstream(elsewhere / f) << "half";
    for (const char* f : strangers) std::ofstream(elsewhere / f) << "keep";
    const StartOutcome out = start_in_child();
    EXPECT_EQ(out.kind, StartOutcome::Started) << out.message;
    for (const char* f : ours) EXPECT_FALSE(fs::exists(elsewhere / f)) << f;
    for (const char* f : strangers) EXPECT_TRUE(fs::exists(elsewhere / f)) << f;
    EXPECT_TRUE(fs::is_symlink(fresh.path() / "data"));
    fs::remove_all(elsewhere);
}

}  // namespace
}  // namespace qc
