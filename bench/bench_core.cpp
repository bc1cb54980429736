// Benchmarks of the save path and the main screen's frame (its effect
// frames are with the window's, at each size).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_support.h"
#include "screens/game.h"
#include "form/json_form.h"
#include "shell/main.h"
#include "platform/files.h"
#include "platform/system.h"
#include "model/progress.h"

namespace fs = std::filesystem;

namespace {

using qc::bench::GameFolder;
using qc::bench::p99;
using qc::bench::prepare_round;


void BM_SaveStats(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    for (auto _ : state) benchmark::DoNotOptimize(m.progress.save());
}
BENCHMARK(BM_SaveStats)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("p99", p99);

void BM_WriteStockHistory10000(benchmark::State& state) {
    GameFolder folder;
    qc::Json values = qc::Json::array(), steps = qc::Json::array();
    long long v = 0;
    for (long long k = 0; k < 10000; ++k) {
        v += (k % 7) * 50 - 150;
        values.push_back(v);
        steps.push_back(k);
    }
    const qc::Json history = qc::Json::array({values, steps});
    for (auto _ : state) qc::write_file_atomic("data/stocks/pingles.json", qc::to_json(history));
}
BENCHMARK(BM_WriteStockHistory10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("p99", p99);

// One frame of the main screen with the menu showing, as the game paces it:
// the 100 ms pause between frames lets the caches cool; only the frame is timed.
void BM_MainScreenFrame(benchmark::State& state) {
    GameFolder folder;
    prepare_round(folder);
    qc::Main m;
    m.game->step();
    m.game->draw();
    for (auto _ : state) {
        state.PauseTiming();
        SDL_Delay(100);
        state.ResumeTiming();
        m.game->step();
        m.game->draw();
    }
}
BENCHMARK(BM_MainScreenFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", p99);


}  // namespace
