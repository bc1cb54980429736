// Draws every screen of the game headless, with a fixed clock and a seeded
// random source, and writes each frame as a BMP and the save files of a
// played game as they are: two builds whose outputs are byte-identical draw
// and save the same game. Used to check that a change of code leaves what
// the player sees and keeps untouched.
//
//     usage: quibbet-frames OUT_DIR        (run with SDL_VIDEODRIVER=dummy)
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "game_folder.h"
#include "test_support.h"
#include "shell/desktop_host.h"
#include "screens/game.h"
#include "screens/apps/stock_app.h"
#include "view/stock_chart.h"

namespace fs = std::filesystem;
using namespace qc;

namespace {

// Set once by main before any screen is drawn; every frame and copied save goes under it.
fs::path out_dir;

// Adds the .bmp ending itself, so callers pass a bare name, and a repeated name would overwrite
// the earlier frame. A failed write is reported on stderr and the remaining screens are still
// drawn.
void dump(SDL_Surface* s, const std::string& name) {
    if (SDL_SaveBMP(s, (out_dir / (name + ".bmp")).c_str()) != 0)
        std::fprintf(stderr, "%s: %s\n", name.c_str(), SDL_GetError());
}

// Builds the 19-entry list of user.json, where position decides meaning, so entries must keep
// their order. The tenth entry follows from the level as 10 * (level + 1): level 5 gives 60, level
// 10 gives 110.
std::string stats(long long quibbets, long long fed, long long level, long long subscribers = 0,
                  long long golden = 0, long long cost = 25) {
    return "[" + std::to_string(quibbets) + ", " + std::to_string(fed) + ", 0, 0, " + std::to_string(subscribers) +
           ", 0, 1, " + std::to_string(cost) + ", " + std::to_string(level) + ", " + std::to_string(10 * (level + 1)) +
           ", 500, \"\", 0, false, 13, " + std::to_string(golden) + ", 1, 5, 10]";
}

struct Run {
    test::Seams seams;
    test::GameDir dir;
    std::unique_ptr<Main> m;
    explicit Run(const std::string& user, const std::string& apps = "[]") {
        dir.write("data/users/user.json", user);
        dir.write("data/users/purchased_apps.json", apps);
        m = std::make_unique<Main>();
    }
    void click(int x, int y) {
        test::push_click(m->window, x, y);
        run_pass(*m);
    }
};

const char* kAllApps = R"(["DoZize", "Sub and Like Hack", "Stock Market"])";

void screens() {
    {
        Run r(stats(0, 0, 0));
        run_pass(*r.m);
        dump(r.m->surface, "menu");
    }
    {
        Run r(stats(48250, 57, 5, 12, 0, 212), R"(["DoZize"])");
        run_pass(*r.m);
        dump(r.m->surface, "level5");
    }
    {
        Run r(stats(98710, 50, 5, 6, 0, 212), kAllApps);
        r.click(720, 150);
        r.click(510, 400);
        r.click(500, 120);
        dump(r.m->surface, "booster");
    }
    {
        Run r(stats(98710, 50, 5, 6, 0, 212), kAllApps);
        r.seams.clock.t += 0;
        r.click(900, 150);
        r.seams.clock.t += 2.5;
        for (int k = 0; k < 6; ++k) run_pass(*r.m);
        r.click(650, 205);
        dump(r.m->surface, "market");
    }
    {
        Run r(stats(98710, 50, 5, 6, 0, 212), kAllApps);
        r.click(550, 150);
        r.click(1130, 42);
        r.click(640, 150);
        r.click(640, 312);
        for (char c : std::string("best poop bear quibbet ever")) test::push_key(static_cast<SDL_Keycode>(c), {c});
        run_pass(*r.m);
        dump(r.m->surface, "posting");
        r.click(480, 372);
        dump(r.m->surface, "video");
        for (int k = 0; k < 30; ++k) run_pass(*r.m);  // audience ticks
        test::push_quit();
        run_game(*r.m);
        for (const char* f : {"data/users/user.json", "data/users/purchased_apps.json", "data/videos.json",
                              "data/keywords.json", "data/stocks/poopsi.json"}) {
            const fs::path to = out_dir / ("save-" + fs::path(f).filename().string());
            fs::copy_file(r.dir.path() / f, to, fs::copy_options::overwrite_existing);
        }
        for (const auto& e : fs::directory_iterator(r.dir.path() / "images/posts"))
            fs::copy_file(e.path(), out_dir / ("post-" + e.path().filename().string()),
                          fs::copy_options::overwrite_existing);
    }
    for (const auto& [name, golden] : {std::pair{"round_end", 1LL}, std::pair{"victory", 4LL}}) {
        Run r(stats(20000, 109, 10, 0, golden, 18992));
        test::PauseHook hook(r.seams.clock);
        use_clock(&hook);
        r.click(200, 450);  // the 110th feeding
        hook.pauses = 0;
        hook.at = 3;
        hook.then = [&, n = std::string(name)] {
            dump(r.m->surface, n);
            if (n == "victory") test::push_quit();
            else test::push_click(r.m->window, 1125, 505);
        };
        test::push_click(r.m->window, 600, 540);
        run_round_end(*r.m);
        if (std::string(name) == "round_end") {
            for (const auto& e : {"data/users/user.json", "data/videos.json"})
                fs::copy_file(r.dir.path() / e, out_dir / ("round-" + fs::path(e).filename().string()),
                              fs::copy_options::overwrite_existing);
        }
        use_clock(&r.seams.clock);
    }
    {
        // The settings as a new player finds them, then every choice turned from its default, and the Controls
        // view behind its button.
        Run r(stats(0, 0, 0));
        r.click(1162, 562);  // the gear
        dump(r.m->surface, "settings");
        r.click(828, 140);   // sound off
        r.click(1124, 230);  // volume up
        r.click(828, 320);   // reduced motion on
        dump(r.m->surface, "settings-changed");
        fs::copy_file(r.dir.path() / "data/preferences.json", out_dir / "save-preferences.json",
                      fs::copy_options::overwrite_existing);
        r.click(1075, 496);  // Controls
        dump(r.m->surface, "controls");
        r.click(425, 40);   // back to the settings
        r.click(905, 496);  // Statistics
        dump(r.m->surface, "statistics");
        r.click(425, 40);    // back to the settings
        r.click(1138, 40);   // their next page: the game's export and import
        dump(r.m->surface, "settings-page-2");
    }
    {
        // A long game's records, and the main screen and the statistics in each notation.
        Run r(stats(123456789, 57, 5, 1234, 0, 212), R"(["DoZize"])");
        r.dir.write("data/records.json",
                    R"({"first_game": "2026-11-02", "this_round": {"earned_by_clicks": 51234, "earned_by_income": )"
                    R"(912345.5, "clicks": 25617, "feedings": 57, "highest_level": 5, "seconds_played": 5025}, )"
                    R"("all_time": {"earned_by_clicks": 8123456, "earned_by_income": 1234567890.5, "earned_by_videos": )"
                    R"(45678901, "earned_by_stocks": -12345, "earned_by_awards": 15000, "clicks": 4061728, "feedings": )"
                    R"(387, "highest_level": 10, "rounds_finished": 3, "golden_quibbets_won": 3, "videos_posted": 41, )"
                    R"("views": 9876543, "likes": 123456, "subscribers": 1234, "booster_purchases": 77, "trades": 12, )"
                    R"("trade_profit": -12345, "best_trade": 4200, "seconds_played": 181234}})");
        r.m = std::make_unique<Main>();
        for (Notation n : kNotations) {
            r.m->prefs.numbers = n;
            run_pass(*r.m);
            dump(r.m->surface, "numbers-" + std::string(notation_name(n)));
        }
        r.click(1162, 562);  // the gear
        r.click(905, 496);   // Statistics
        for (Notation n : kNotations) {
            r.m->prefs.numbers = n;
            run_pass(*r.m);
            dump(r.m->surface, "statistics-" + std::string(notation_name(n)));
        }
        r.m->prefs.numbers = Notation::Plain;
    }
    {
        Run r(stats(0, 0, 0));
        StockChart chart(r.m->window, "poopsi", "Value (quibbets)");
        chart.plot({0, 1, 2, 3, 4, 5}, {0, 150, -50, 100, 400, 250});
        chart.redraw();
        dump(chart.surface(), "chart");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quibbet-frames OUT_DIR\n");
        return 2;
    }
    // Made absolute up front, so a later change of working directory cannot move the output.
    out_dir = fs::absolute(argv[1]);
    fs::create_directories(out_dir);
    screens();
    return 0;
}
