// Soak: one process plays many rounds with posts, expiries, market steps and
// chart opens, driven by the fake clock and a seeded random source, and
// prints its memory after each round. Built with the sanitizers, the leak
// check runs when the process ends.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "campaigns.h"
#include "screens/game.h"
#include "game_folder.h"
#include "form/json_form.h"
#include "model/progress.h"
#include "model/stocks.h"
#include "shell/desktop_host.h"
#include "view/stock_chart.h"
#include "test_support.h"

namespace qc::campaign {
namespace {

// Finds the VmRSS line of Linux's /proc/self/status and reads the number after its six-character
// label; stoll skips the blanks before it and stops at the unit. Gives -1 when there is no such
// line to read.
long long resident_kib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

// Bytes the address sanitizer counts as allocated, in whole KiB; -1 in a build without it, so the
// summary then shows a change of 0.
long long heap_kib() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes()) / 1024;
#else
    return -1;
#endif
}

}  // namespace

// Returns 0 when no round failed and 1 otherwise, which main() passes on as the exit status.
// Memory growth is only printed and does not fail the campaign. The seams take pointers to locals,
// so both are reset before returning.
int soak_campaign(int rounds, unsigned long long seed) {
    test::GameFolder folder;
    test::FakeClock fake_clock;
    SeededRandom rng(seed);
    use_clock(&fake_clock);
    use_random(&rng);
    int passed = 0, failed = 0, posts = 0, expiries = 0, steps = 0, charts = 0;
    std::vector<long long> rss, heap;
    {
        // The inner scope ends the game while the folder, clock and random source it uses still
        // exist; the seams are reset only after that.
        Main m;
        Progress& s = m.progress;
        auto& apps = *m.game->apps;
        DoZizeApp& channel = *apps.channel;
        StockApp& market = *apps.stocks;
        qc::test::ChartCloser closer(m.window);
        for (int round = 1; round <= rounds; ++round) {
            bool ok = true;
            const long long golden_before = s.golden_quibbets;
            for (auto* app : {static_cast<App*>(&channel), static_cast<App*>(apps.booster.get()),
                              static_cast<App*>(&market)})
                app->progress->apps_open_this_run.push_back(app->app_name);
            // Rounds 1, 2, 3, 4 choose boxes 1, 2, 3, 0, so the posts go round four brands.
            channel.chosen_brand = channel.brands_textbox[static_cast<size_t>(round % 4)].get();
            // Posts, with the clock running so that older videos expire in the channel's frames.
            for (int k = 0; k < 4; ++k) {
                s.quibbets = Num(1000000);
                // Round 3 types 30 to 33 and round 4 starts at 40, so no text repeats.
                channel.typed_text = "poop bear " + std::to_string(round * 10 + k);
                const size_t before = channel.videos.posted.size();
                channel.post_video();
                posts += channel.videos.posted.size() > before ? 1 : 0;
                test::open_in_pane(*m.game, channel);
                fake_clock.t += 200;
                // Taken after the post and before the passes, so the drop across them is the
                // number of expired videos.
                const size_t living = channel.videos.posted.size();
                for (int f = 0; f < 3; ++f) run_pass(m);
                expiries += static_cast<int>(living - channel.videos.posted.size());
                test::close_pane(*m.game);
                m.game->menu.no_app_open = true;
            }
            // The market steps once a frame while it is open; then each stock's chart.
            test::open_in_pane(*m.game, market);
            fake_clock.t += 3;
            for (int f = 0; f < 30; ++f) run_pass(m);
            steps += 30;
            for (const auto& stock : market.stocks) {
                stock->chart_wanted = true;
                StockGraph graph(*stock, m.window);
                while (graph.turn() == StockChart::Outcome::Open) clock().sleep_ms(graph.wait_ms());
                stock->chart_wanted = false;
            }
            test::close_pane(*m.game);
            m.game->menu.no_app_open = true;
            // Assigned, not added: closer lives through all the rounds and keeps the running
            // total.
            charts = closer.opened;
            // The round's last feeding, then the round end skipped (or the victory left).
            s.t_bear_fed = 109;
            // 20000 quibbets cover this cost and leave 1008, so the click below can pay for
            // feeding 110.
            s.bear_feed_cost = 18992;
            s.quibbets = 20000;
            test::push_click(m.window, 200, 450);
            run_pass(m);
            if (s.game_running) {
                std::printf("  round %d: the 110th feeding did not end the round\n", round);
                ok = false;
            }
            // With four golden quibbets the next one brings the victory screen and the count
            // returns to 0; from 2 it goes to 3 and the round end screen has the skip button.
            const bool victory = golden_before == 4;
            const SDL_Rect r = m.round_end->skip_btn->msg_image_rect;
            const SDL_Point p = victory ? SDL_Point{600, 300} : SDL_Point{r.x + r.w / 2, r.y + r.h / 2};
            // Queued before run_round_end(), which runs the screen itself and finds the click
            // waiting.
            test::push_click(m.window, p.x, p.y);
            run_round_end(m);
            if (!s.game_running || s.golden_quibbets != (golden_before + 1) % 5) {
                std::printf("  round %d: play did not resume with %lld golden quibbets (has %lld)\n", round,
                            (golden_before + 1) % 5, s.golden_quibbets);
                ok = false;
            }
            // What the round wrote must load as the next start reads it.
            try {
                // Each loader throws GameError on a file it refuses, so the first bad file ends
                // the checks and fails the round.
                check_stats_file(kUserFile);
                (void)read_purchased_apps(kPurchasedFile);
                (void)video_map_from_json(read_json_file(kVideosFile), kVideosFile);
                for (const auto& stock : market.stocks) check_history_file(stock->file_path());
            } catch (const GameError& e) {
                std::printf("  round %d: %s\n", round, e.what());
                ok = false;
            }
            (ok ? passed : failed)++;
            rss.push_back(resident_kib());
            heap.push_back(heap_kib());
            std::printf("soak round %3d: %s, resident %lld KiB, heap in use %lld KiB\n", round, ok ? "ok" : "FAILED",
                        rss.back(), heap.back());
            std::fflush(stdout);
        }
    }
    use_clock(nullptr);
    use_random(nullptr);
    // Index 9 is round 10. A run of 50 compares round 10 with round 50; a run of 10 or fewer
    // compares round 1 with the last.
    const size_t warm = rss.size() > 10 ? 9 : 0;  // after round 10: caches and pictures loaded
    std::printf(
        "soak: %d rounds, %d passed, %d failed; %d posts, %d expiries, %d market frames, %d charts opened\n"
        "soak: resident memory %lld KiB after round %zu, %lld KiB after round %zu (%+lld KiB); "
        "heap in use %lld -> %lld KiB (%+lld KiB)\n",
        rounds, passed, failed, posts, expiries, steps, charts, rss[warm], warm + 1, rss.back(), rss.size(),
        rss.back() - rss[warm], heap[warm], heap.back(), heap.back() - heap[warm]);
    return failed == 0 ? 0 : 1;
}

}  // namespace qc::campaign
