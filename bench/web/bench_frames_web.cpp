// The window benchmarks' frames (bench/bench_window.cpp) in the browser: the main screen's frame,
// the counting frame and the effect frame at 1200 x 600, each drawn and shown by the same
// functions, one measured frame per animation frame of the page (the page's own pace stands for
// the native benchmarks' pause between frames). The figures go to the page as JSON in
// window.qcBench, which bench/web/bench_page.py reads.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_folder.h"
#include "screens/game.h"
#include "shell/main.h"

namespace {

constexpr int kFramesEach = 60;
constexpr int kWarmFrames = 2;  // the sharp picture and the kept frame made first, as natively

// The window benchmarks' game: well into a round (level 4, the channel bought).
void prepare_round(const qc::test::GameFolder& folder) {
    folder.write("data/users/user.json",
                 "[123456.5, 40, 0, 10, 20, 300, 11, 99, 4, 50, 700, \"\", 0, false, 3, 1, 3, 6, 15]");
    folder.write("data/users/purchased_apps.json", "[\"DoZize\"]");
}

enum class Kind { Window, Counting, Effect };
struct Run {
    const char* name;
    Kind kind;
    std::vector<double> ms;
};

struct Bench {
    std::unique_ptr<qc::test::GameFolder> folder;
    std::unique_ptr<qc::Main> m;
    std::vector<Run> runs{{"BM_WindowFrame", Kind::Window, {}},
                          {"BM_WindowFrameCounting", Kind::Counting, {}},
                          {"BM_EffectFrame", Kind::Effect, {}}};
    size_t run = 0;
    int frame = 0;
};
Bench bench;

void draw_one(qc::Main& m, Kind kind) {
    if (kind == Kind::Effect) {
        const double now = qc::clock().now();
        m.game->left.floaters.front().start = now - 0.1;
        m.game->left.squash_start = m.game->left.bounce_start = m.game->left.flash_start = now - 0.05;
        m.game->step_effects(now);
        m.game->draw_effect_frame(now);
        m.present();
        return;
    }
    if (kind == Kind::Counting) m.progress.quibbets = m.progress.quibbets.value() + 7;
    m.game->step();
    m.game->draw();
    m.present();
}

// The page's clock comes in tenths of a millisecond (Chromium's, jittered): the mean of the
// frames sees below a tenth, where their median cannot.
double mean(const std::vector<double>& ms) {
    double sum = 0;
    for (double m : ms) sum += m;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
}

double at(std::vector<double> ms, double q) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
}

EM_JS(void, qc_bench_done, (const char* json), { window.qcBench = JSON.parse(UTF8ToString(json)); });

void finish() {
    emscripten_cancel_main_loop();
    std::string json = "{";
    for (const Run& r : bench.runs) {
        if (json.size() > 1) json += ", ";
        json += "\"" + std::string(r.name) + "\": {\"p50_ms\": " + std::to_string(at(r.ms, 0.5)) +
                ", \"p99_ms\": " + std::to_string(at(r.ms, 0.99)) +
                ", \"mean_ms\": " + std::to_string(mean(r.ms)) + "}";
    }
    json += "}";
    bench.m.reset();
    qc_bench_done(json.c_str());
}

void animation_frame() {
    Run& r = bench.runs[bench.run];
    if (bench.frame == 0 && r.kind == Kind::Effect) bench.m->game->left.click_feedback(16, {200, 150});
    const double start = emscripten_get_now();
    draw_one(*bench.m, r.kind);
    if (bench.frame >= kWarmFrames) r.ms.push_back(emscripten_get_now() - start);
    if (++bench.frame < kFramesEach + kWarmFrames) return;
    bench.frame = 0;
    if (++bench.run == bench.runs.size()) finish();
}

}  // namespace

EM_JS(void, qc_bench_failed, (const char* what), { window.qcBench = {error: UTF8ToString(what)}; });

int main() {
    try {
        // The page's script made (and mounted) the game's own folder of video pictures in /game;
        // the benchmark plays in a folder of its own that links to /game's files and makes its own.
        EM_ASM({ FS.unmount("/game/images/posts"); });
        std::filesystem::remove("/game/images/posts");
        bench.folder = std::make_unique<qc::test::GameFolder>();
        prepare_round(*bench.folder);
        bench.m = std::make_unique<qc::Main>();
    } catch (const std::exception& e) {
        qc_bench_failed(e.what());
        return 1;
    }
    SDL_SetWindowSize(bench.m->window, 1200, 600);
    emscripten_set_main_loop(animation_frame, 0, false);
    return 0;
}
