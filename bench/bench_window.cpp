// Benchmarks of the window at the sizes players' screens give it: the main
// screen's frame drawn and shown at 1x, at 2x and at 3840 x 2160 (its sharp
// picture drawn beside the frame), an effect frame at 2x, and the start to the
// first frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "screens/game.h"
#include "shell/main.h"

namespace {

using qc::bench::GameFolder;

void prepare(const GameFolder& folder) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    folder.write("data/users/user.json",
                 "[123456.5, 40, 0, 10, 20, 300, 11, 99, 4, 50, 700, \"\", 0, false, 3, 1, 3, 6, 15]");
    folder.write("data/users/purchased_apps.json", "[\"DoZize\"]");
}

double p99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(s.size())))];
}

// The window at w x h, with one frame shown at that size first (the sharp
// picture is made at the first present after a resize).
void open_at(qc::Main& m, int w, int h) {
    SDL_SetWindowSize(m.window, w, h);
    for (int k = 0; k < 2; ++k) {
        m.game->update_screen();
        m.present();
    }
}

// One frame of the main screen with the menu, drawn and shown, paced as the game paces it.
void BM_WindowFrame(benchmark::State& state) {
    GameFolder folder;
    prepare(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(100);
        state.ResumeTiming();
        m.game->update_screen();
        m.present();
    }
}
BENCHMARK(BM_WindowFrame)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

// The same with the quibbet counter changing every frame, as it does while income comes in.
void BM_WindowFrameCounting(benchmark::State& state) {
    GameFolder folder;
    prepare(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(100);
        m.settings.quibbets = m.settings.quibbets.value() + 7;
        state.ResumeTiming();
        m.game->update_screen();
        m.present();
    }
}
BENCHMARK(BM_WindowFrameCounting)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

// An effect frame (squash, bounce, glow and a "+N") at 2x.
void BM_WindowEffectFrame2x(benchmark::State& state) {
    GameFolder folder;
    prepare(folder);
    qc::Main m;
    open_at(m, 2400, 1200);
    m.game->click_feedback(16, {200, 150});
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(25);
        const double now = qc::clock().now();
        m.game->floaters.front().start = now - 0.1;
        m.game->squash_start = m.game->bounce_start = m.game->flash_start = now - 0.05;
        state.ResumeTiming();
        m.game->draw_effect_frame(now);
        m.present();
    }
}
BENCHMARK(BM_WindowEffectFrame2x)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

// From nothing to the first frame on screen: the game built, its window
// opened and its first frame drawn and shown (SDL itself already started,
// as the program starts it before anything else).
void BM_StartToFirstFrame(benchmark::State& state) {
    GameFolder folder;
    prepare(folder);
    for (auto _ : state) {
        auto m = std::make_unique<qc::Main>();
        m->game->update_screen();
        m->present();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

}  // namespace
