// Benchmarks of the window at the sizes players' screens give it: the main
// screen's frame drawn and shown at 1x, at 2x and at 3840 x 2160 (its sharp
// picture drawn beside the frame), an effect frame and a pass with effects at
// 1x and 2x, the effect and counting frames back to back, and the start to
// the first frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "screens/game.h"
#include "shell/desktop_host.h"

namespace {

using qc::bench::GameFolder;
using qc::bench::p99;
using qc::bench::prepare_round;


// The window at w x h, with one frame shown at that size first (the sharp
// picture is made at the first present after a resize).
void open_at(qc::Main& m, int w, int h) {
    SDL_SetWindowSize(m.window, w, h);
    for (int k = 0; k < 2; ++k) {
        m.game->step();
        m.game->draw();
        m.present();
    }
}

// Frames of the main screen with the menu, drawn and shown, paced as the
// game paces them; with `counting`, the quibbet counter changes every frame
// as it does while income comes in.
void window_frames(benchmark::State& state, bool counting) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(100);
        if (counting) m.progress.quibbets = m.progress.quibbets.value() + 7;
        state.ResumeTiming();
        m.game->step();
        m.game->draw();
        m.present();
    }
}

void BM_WindowFrame(benchmark::State& state) { window_frames(state, false); }
BENCHMARK(BM_WindowFrame)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

void BM_WindowFrameCounting(benchmark::State& state) { window_frames(state, true); }
BENCHMARK(BM_WindowFrameCounting)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

// One effect frame of the wait right after a click on the quibbet and a
// level-up: the kept frame put back, the left pane redrawn with the squash,
// the bounce and the glow, the "+N" on top, and the present; at 1x and 2x.
void BM_EffectFrame(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    m.game->left.click_feedback(16, {200, 150});
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(25);
        const double now = qc::clock().now();
        m.game->left.floaters.front().start = now - 0.1;
        m.game->left.squash_start = m.game->left.bounce_start = m.game->left.flash_start = now - 0.05;
        state.ResumeTiming();
        m.game->step_effects(now);
        m.game->draw_effect_frame(now);
        m.present();
    }
}
BENCHMARK(BM_EffectFrame)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(60)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);

// The same effect frames and counting frames back to back, without the
// pauses between: what the drawing itself costs once its pixels are in the
// cache. The figures above are mostly the fetching of pixels the pause let
// the cache lose (on a shared machine, most of the gap between the two).
void BM_EffectFrameBackToBack(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    m.game->left.click_feedback(16, {200, 150});
    for (auto _ : state) {
        const double now = qc::clock().now();
        m.game->left.floaters.front().start = now - 0.1;
        m.game->left.squash_start = m.game->left.bounce_start = m.game->left.flash_start = now - 0.05;
        m.game->draw_effect_frame(now);
        m.present();
    }
}
BENCHMARK(BM_EffectFrameBackToBack)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

void BM_WindowFrameCountingBackToBack(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        m.progress.quibbets = m.progress.quibbets.value() + 7;
        m.game->step();
        m.game->draw();
        m.present();
    }
}
BENCHMARK(BM_WindowFrameCountingBackToBack)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

// A whole pass of the main screen while a click's effects run: the frame
// kept over the wait, the wait's effect frames, the frame put back and the
// next one drawn and shown, at 1x and 2x. Its CPU time is the figure: the
// wait itself sleeps.
void BM_PassWithEffects(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    open_at(m, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        m.game->left.click_feedback(16, {200, 150});
        state.ResumeTiming();
        run_pass(m);
    }
}
BENCHMARK(BM_PassWithEffects)
    ->Args({1200, 600})
    ->Args({2400, 1200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// From nothing to the first frame on screen: the game built, its window
// opened and its first frame drawn and shown (SDL itself already started,
// as the program starts it before anything else).
void BM_StartToFirstFrame(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    for (auto _ : state) {
        auto m = std::make_unique<qc::Main>();
        m->game->step();
        m->game->draw();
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
