// The stock market's hot paths: a market frame with four full histories (each
// rewritten every frame) and a chart redraw of a full history.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "screens/apps/stock_app.h"
#include "bench_support.h"
#include "screens/game.h"
#include "shell/main.h"
#include "view/stock_chart.h"
#include "model/stocks.h"

namespace fs = std::filesystem;

namespace qc {
namespace {

using bench::GameFolder;
using bench::report_percentiles;

constexpr int kEntries = 10000;

// Histories of n steps of a seeded walk, in the file's form.
std::string walk(int n, unsigned seed) {
    std::mt19937 rng(seed);
    StockHistory h;
    long long v = 0;
    for (int k = 0; k < n; ++k) {
        h.values.push_back(v);
        h.steps.push_back(k);
        v += static_cast<long long>(rng() % 601) - 310;
    }
    std::string out;
    append_history_json(out, h);
    return out;
}

// The market's game folder: a held stock and histories one step short of the
// 10000 entries that a frame brings them to.
void prepare_market(const GameFolder& folder) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    folder.write("data/users/user.json", "[5000, 0, 0, 0, 0, 0, 1, 25, 5, 60, 500, \"poopsi\", 300, false, 13, 0, 1, 5, 10]");
    folder.write("data/users/purchased_apps.json", "[\"Stock Market\"]");
    for (const char* s : kStockNames) folder.write(std::string("data/stocks/") + s + ".json", walk(kEntries - 1, s[0]));
}


void BM_MarketFrame(benchmark::State& state) {
    GameFolder folder;
    prepare_market(folder);
    Main m;
    StockApp& market = *m.game->apps->stocks;
    m.game->shell->show(market);
    for (auto& s : market.stocks) s->start -= 10;  // past the start-up gate
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        market.step();
        market.draw();
        const auto t1 = std::chrono::steady_clock::now();
        const double secs = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
        // Back to one step short, so every frame writes 10000 entries per file.
        for (auto& s : market.stocks) {
            s->value_history.values.pop_back();
            s->value_history.steps.pop_back();
            s->value = s->value_history.values.back();
            s->step = s->value_history.steps.back();
        }
    }
    if (market.stocks[0]->value_history.steps.size() != kEntries - 1) state.SkipWithError("histories drifted");
    report_percentiles(state, ms);
}
BENCHMARK(BM_MarketFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartRedraw(benchmark::State& state) {
    GameFolder folder;
    prepare_market(folder);
    SdlSession sdl;
    StockChart chart(nullptr, "poopsi", "Value (quibbets)");
    StockHistory h;
    long long v = 0;
    std::mt19937 rng(7);
    for (int k = 0; k < kEntries; ++k) {
        h.values.push_back(v);
        h.steps.push_back(k);
        v += static_cast<long long>(rng() % 601) - 310;
    }
    chart.plot(h.steps, h.values);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        chart.redraw();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    report_percentiles(state, ms);
}
BENCHMARK(BM_ChartRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What waiting for the disk would add to every history rewrite.
void BM_HistoryFileWrite(benchmark::State& state) {
    GameFolder folder;
    prepare_market(folder);
    const std::string text = walk(kEntries, 3);
    const bool durable = state.range(0) != 0;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        write_file_atomic("data/stocks/poopsi.json", text, durable);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
    }
    report_percentiles(state, ms);
}
BENCHMARK(BM_HistoryFileWrite)->ArgName("durable")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qc
