#include "play_through.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>

#include "form/json_form.h"
#include "model/brands.h"
#include "model/keywords.h"
#include "model/preferences.h"
#include "model/progress.h"
#include "model/stocks.h"
#include "model/video_record.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "shell/desktop_host.h"
#include "places.h"

namespace qc::test {

namespace fs = std::filesystem;

namespace {

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Time moves only when the game waits: a frame costs no real time. A screen
// that waits `quit_after` times asks the game to quit: nothing may hang.
struct FastClock final : Clock {
    double t = 1'800'000'000.0;
    int quit_after = -1;
    double now() override { return t; }
    int day_of_month() override { return 13; }
    void sleep_ms(int ms) override {
        t += ms / 1000.0;
        if (quit_after > 0 && --quit_after == 0) push_quit();
    }
};

struct UseSeams {
    UseSeams(Clock* c, Random* r) {
        use_clock(c);
        use_random(r);
    }
    ~UseSeams() {
        use_clock(nullptr);
        use_random(nullptr);
    }
};


// A left click as SDL delivers it; under the dummy driver only a warp moves the pointer.
void push_click(SDL_Window* window, SDL_Point p) {
    SDL_WarpMouseInWindow(window, p.x, p.y);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = p.x;
    e.button.y = p.y;
    e.button.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

// Every save file and every last good copy beside one, read by its loader.
std::string reload_all(const std::string& when) {
    std::string problems;
    const auto check = [&](const std::string& path, const std::function<void(const std::string&)>& load) {
        for (const std::string& p : {path, backup_path(path)}) {
            if (p != path && !fs::exists(p)) continue;
            try {
                load(p);
            } catch (const GameError& e) {
                problems += when + ": " + e.what() + "\n";
            }
        }
    };
    check(kUserFile, check_stats_file);
    check(kPreferencesFile, Preferences::check_file);
    check(kPurchasedFile, [](const std::string& p) { (void)read_purchased_apps(p); });
    check(kVideosFile, [](const std::string& p) { (void)video_map_from_json(read_json_file(p), p); });
    check(kKeywordsFile, [](const std::string& p) { (void)read_keywords(p); });
    for (const char* brand : kBrands) check(stock_history_path(brand), check_history_file);
    return problems;
}

void play(Main& m, FastClock& fast, const PlayPlan& plan) {
    Game& game = *m.game;
    Apps& apps = *game.apps;
    const auto close_apps = [&] {
        if (Screen* shown = game.pane()) m.close(*shown);
        game.menu.no_app_open = true;
    };
    const auto pass_with = [&](SDL_Point p) {
        push_click(m.window, p);
        run_pass(m);
    };

    // The menu sells what the player can pay for and has the level for.
    for (const auto& icon : game.menu.app_buttons) {
        pass_with(middle(icon->rect));
        close_apps();
    }
    for (int k = 0; k < 3; ++k) {
        pass_with(middle(game.left.quibbet_button->rect));
        pass_with(middle(game.left.bear_button->rect));
    }
    // Every app is open to the play from here on, bought or not.
    for (App* app : apps.apps) app->progress->apps_open_this_run.push_back(app->app_name);

    LikeSubHackApp& hack = *apps.booster;
    game.shell->show(hack);
    for (int k = 0; k < 3; ++k)
        for (const SDL_Rect& r : {hack.sub_button->rect, hack.ppc_button->rect, hack.like_button->rect,
                                  hack.keyword_show->msg_image_rect})
            pass_with(middle(r));
    hack.pick_keywords();
    close_apps();

    DoZizeApp& channel = *apps.channel;
    game.shell->show(channel);
    if (plan.post) {
        channel.typed_text = "poop bear";
        channel.post_video();
        run_pass(m);
    }
    // The audience, many viewers at once on every living video, and the
    // game's own tick over the passes below.
    for (int k = 0; k < 40; ++k)
        for (auto& [id, record] : channel.videos.posted) game.algo->add_view(record);
    close_apps();

    StockApp& market = *apps.stocks;
    game.shell->show(market);
    fast.t += 3;  // past every stock's start-up gate
    for (int k = 0; k < plan.passes; ++k) {
        if (k % 10 == 0) fast.t += 1;  // an audience tick is due
        if (k == plan.passes / 2) pass_with(middle(market.buy_stock_btns[1]->msg_image_rect));
        run_pass(m);
    }
    pass_with(middle(market.buy_stock_btns[1]->msg_image_rect));  // sold, or bought when it was not held
    close_apps();
}

// A 500 x 500 picture at `path`, as the game draws a video's.
void draw_picture(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 500, 500, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 120, 40));
    const bool saved = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!saved) throw GameError(path + ": cannot be drawn for the play (" + IMG_GetError() + ")");
}

}  // namespace

bool give_videos_pictures() {
    VideoMap map;
    try {
        map = video_map_from_json(read_json_file(kVideosFile), kVideosFile);
    } catch (const GameError&) {
        return true;  // the start reports it
    }
    constexpr size_t kMostVideos = 20;
    if (map.size() > kMostVideos) return false;
    for (const auto& [id, record] : map) {
        const std::string path = post_picture_path(id);
        if (!fs::exists(fs::symlink_status(path))) draw_picture(path);
    }
    return true;
}

PlayOutcome play_save_and_load(unsigned long long seed, const PlayPlan& plan) {
    FastClock fast;
    SeededRandom rng(seed);
    UseSeams seams(&fast, &rng);
    PlayOutcome out;
    try {
        Main m;
        out.started = true;
        play(m, fast, plan);
        // A setting changed, as M does: the preferences as the game writes them, its own members and the kept ones.
        m.prefs.sound_on = !m.prefs.sound_on;
        m.prefs.save();
        m.progress.save();
        m.game->apps->stocks->write_pending_histories();
        out.problems += reload_all("after play and a save");

        // The round end as the main loop runs it, skipped at once; the
        // victory instead with four golden quibbets. Should the click miss,
        // the clock's quit ends the screen (saving) after a while.
        const bool victory = m.progress.golden_quibbets + 1 >= 5;
        push_click(m.window, test::point_of(m, victory ? "golden quibbet" : "skip"));
        m.progress.game_running = false;
        m.game->stop_effects();
        fast.quit_after = 200;
        run_round_end(m);
        if (m.exit_status) {
            if (fast.quit_after == 0) out.problems += "the round end took no click\n";
        } else {
            fast.quit_after = -1;
            out.problems += reload_all("after the round end");
            // The exit, with its save.
            push_quit();
            run_pass(m);
            if (!m.exit_status) out.problems += "the game did not end when asked to\n";
        }
        out.problems += reload_all("after the exit");
    } catch (const GameError& e) {
        if (!out.started) {
            out.problems = e.what();
            return out;
        }
        out.problems += std::string("during play: ") + e.what() + "\n";
    }
    if (plan.next_start) {
        try {
            Main again;
        } catch (const GameError& e) {
            out.problems += std::string("the next start: ") + e.what() + "\n";
        }
    }
    return out;
}

}  // namespace qc::test
