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

#include "apps/stock_app.h"
#include "game.h"
#include "main.h"
#include "stock_chart.h"
#include "stocks.h"

namespace fs = std::filesystem;

namespace qc {
namespace {

constexpr int kEntries = 10000;

// A throw-away game folder with the staged pictures and font; the benchmark
// runs inside it.
class BenchFolder {
public:
    BenchFolder() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string tmpl = (fs::temp_directory_path() / "qc-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        fs::create_directories(dir_ / "data/users");
        fs::create_directories(dir_ / "data/stocks");
        fs::create_directories(dir_ / "images/posts");
        const fs::path assets = QC_ASSET_DIR;
        for (const auto& e : fs::directory_iterator(assets / "images"))
            fs::create_symlink(e.path(), dir_ / "images" / e.path().filename());
        fs::create_directory_symlink(assets / "fonts", dir_ / "fonts");
        write("data/users/user.json", "[5000, 0, 0, 0, 0, 0, 1, 25, 5, 60, 500, \"poopsi\", 300, false, 13, 0, 1, 5, 10]");
        write("data/users/purchased_apps.json", "[\"Stock Market\"]");
        write("data/videos.json", "{}");
        write("data/keywords.json", "[\"poop\", \"bear\"]");
        // Histories one step short of the 10000 entries that a frame brings them to.
        for (const char* s : kStockNames) write(std::string("data/stocks/") + s + ".json", walk(kEntries - 1, s[0]));
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::current_path(old_, ec);
        fs::remove_all(dir_, ec);
    }

    static std::string walk(int n, unsigned seed) {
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

private:
    void write(const std::string& rel, const std::string& text) const { std::ofstream(dir_ / rel) << text; }
    fs::path dir_, old_;
};

// Per-frame times as counters: the median and the 99th percentile of the
// iterations themselves, not of repetition means.
void report_percentiles(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

void BM_MarketFrame(benchmark::State& state) {
    BenchFolder folder;
    Main m;
    StockApp& market = *m.game->apps->stocks;
    market.active = true;
    for (auto& s : market.stocks) s->start -= 10;  // past the start-up gate
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        market.update_screen();
        const auto t1 = std::chrono::steady_clock::now();
        const double secs = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(secs);
        ms.push_back(secs * 1000);
        // Back to one step short, so every frame writes 10000 entries per file.
        for (auto& s : market.stocks) {
            s->value_history.values.pop_back();
            s->value_history.steps.pop_back();
            s->value = s->value_history.values.back();
            s->y = s->value_history.steps.back();
        }
    }
    if (market.stocks[0]->value_history.steps.size() != kEntries - 1) state.SkipWithError("histories drifted");
    report_percentiles(state, ms);
}
BENCHMARK(BM_MarketFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartRedraw(benchmark::State& state) {
    BenchFolder folder;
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
    BenchFolder folder;
    const std::string text = BenchFolder::walk(kEntries, 3);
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
