#pragma once
// What every benchmark shares: a game folder to run in (the tests' own) and
// per-iteration percentiles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <algorithm>
#include <vector>

#include "game_folder.h"

namespace qc::bench {

using test::GameFolder;

// A game well into a round (level 4, the channel bought), headless.
inline void prepare_round(const GameFolder& folder) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    folder.write("data/users/user.json",
                 "[123456.5, 40, 0, 10, 20, 300, 11, 99, 4, 50, 700, \"\", 0, false, 3, 1, 3, 6, 15]");
    folder.write("data/users/purchased_apps.json", "[\"DoZize\"]");
}

// The 99th percentile of the repetitions, for ComputeStatistics.
inline double p99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(s.size())))];
}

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
