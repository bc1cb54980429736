// The channel's two costly moments: making a video picture, and a frame of
// the channel screen with a full list. Each reports its median and 99th
// percentile of single runs (counters p50_ms and p99_ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "algorithm.h"
#include "apps/dozize_app.h"
#include "game.h"
#include "main.h"

namespace {

namespace fs = std::filesystem;

// A throw-away game folder with the staged pictures and font; the benchmark runs inside it.
class GameFolder {
public:
    GameFolder() {
        std::string tmpl = (fs::temp_directory_path() / "qc-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        fs::create_directories(dir_ / "data/users");
        fs::create_directories(dir_ / "data/stocks");
        fs::create_directories(dir_ / "images/posts");
        const fs::path assets = QC_ASSET_DIR;
        for (const auto& entry : fs::directory_iterator(assets / "images"))
            fs::create_symlink(entry.path(), dir_ / "images" / entry.path().filename());
        fs::create_directory_symlink(assets / "fonts", dir_ / "fonts");
        write("data/users/user.json", "[]");
        write("data/users/purchased_apps.json", "[\"DoZize\"]");
        write("data/videos.json", "{}");
        write("data/keywords.json", "[\"poop\", \"bear\"]");
        for (const char* s : {"pingles", "poopsi", "abibos", "crapple"})
            write(std::string("data/stocks/") + s + ".json", "[[0], [0]]");
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~GameFolder() {
        std::error_code ec;
        fs::current_path(old_, ec);
        fs::remove_all(dir_, ec);
    }

private:
    void write(const std::string& rel, const std::string& content) const {
        std::ofstream(dir_ / rel, std::ios::binary) << content;
    }
    fs::path dir_, old_;
};

using Clock = std::chrono::steady_clock;

void report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

void BM_PostVideo(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameFolder folder;
    qc::SdlSession session;
    std::vector<double> ms;
    for (auto _ : state) {
        qc::Video video("* Poopsi", "Poop bear LOL quibbet!");
        const auto t0 = Clock::now();
        video.make_img();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        qc::remove_file(video.save_dir);
        state.ResumeTiming();
    }
    report(state, ms);
}
BENCHMARK(BM_PostVideo)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ChannelFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameFolder folder;
    qc::Main m;
    qc::DoZizeApp& channel = *m.game->apps->me_toob;
    m.stgs.quibbets = 1000;
    for (int k = 0; k < 10; ++k) {
        channel.posting = true;
        channel.choice_2 = "poop bear video " + std::to_string(k);
        channel.post_video();
    }
    if (channel.video_dict.size() != 10) {
        state.SkipWithError("could not post ten videos");
        return;
    }
    channel.active = true;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        channel.update_screen();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    report(state, ms);
}
BENCHMARK(BM_ChannelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
