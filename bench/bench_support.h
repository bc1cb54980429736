#pragma once
// What every benchmark shares: a game folder to run in (the tests' own) and
// per-iteration percentiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game_folder.h"

namespace qc::bench {

using test::GameFolder;

// Per-frame times as counters: the median and the 99th percentile of the
// iterations themselves, not of repetition means.
inline void report_percentiles(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

}  // namespace qc::bench
