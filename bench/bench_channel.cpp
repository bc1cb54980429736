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

#include "model/algorithm.h"
#include "view/video_picture.h"
#include "bench_support.h"
#include "screens/apps/dozize_app.h"
#include "screens/game.h"
#include "shell/main.h"

namespace {

namespace bench = qc::bench;

namespace fs = std::filesystem;


using Clock = std::chrono::steady_clock;


// Builds a new Video on each pass, times make_img alone into ms, and removes the video's save_dir
// before the next pass.
void BM_PostVideo(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    bench::GameFolder folder;
    folder.write("data/users/purchased_apps.json", "[\"DoZize\"]");
    qc::SdlSession session;
    std::vector<double> ms;
    for (auto _ : state) {
        qc::Video video("* Poopsi", "Poop bear LOL quibbet!");
        // Started after the Video is built: the percentiles leave its construction out, while the
        // benchmark's own time still counts it.
        const auto t0 = Clock::now();
        make_img(video);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        qc::remove_file(video.save_dir);
        state.ResumeTiming();
    }
    // Sorts ms in place and picks by index: with 50 samples the 99th percentile is int(49.5) = 49,
    // the largest one.
    bench::report_percentiles(state, ms);
}
BENCHMARK(BM_PostVideo)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ChannelFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Declared before the game, so it is destroyed after it.
    bench::GameFolder folder;
    folder.write("data/users/purchased_apps.json", "[\"DoZize\"]");
    qc::Main m;
    qc::DoZizeApp& channel = *m.game->apps->channel;
    m.progress.quibbets = 1000;
    for (int k = 0; k < 10; ++k) {
        channel.posting = true;
        // The number keeps the ten titles distinct, from 0 to 9.
        channel.typed_text = "poop bear video " + std::to_string(k);
        channel.post_video();
    }
    // A shorter list would make the frame look cheaper than it is, so the run ends as an error
    // before anything is timed.
    if (channel.videos.posted.size() != 10) {
        state.SkipWithError("could not post ten videos");
        return;
    }
    m.game->shell->show(channel);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Step and draw make one sample together; nothing is presented to the window here.
        channel.step();
        channel.draw();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    bench::report_percentiles(state, ms);
}
BENCHMARK(BM_ChannelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
