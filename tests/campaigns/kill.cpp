// Kill at any moment: a child runs one kind of save in a loop, the parent
// kills it with SIGKILL after a random 0-20 ms, then checks the folder: every
// file the child was replacing holds the old or the new content byte for
// byte and reads back, and the next start succeeds and sweeps the temporaries.
//
// What "old" and "new" are comes from the child itself: the file operations
// seam records, in memory shared with the parent, the hash of every replace
// before its rename (pending) and after it (committed). A kill cannot hide a
// write from that record: the rename is the only step that changes the file.
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "campaigns.h"
#include "screens/game.h"
#include "game_folder.h"
#include "form/json_form.h"
#include "shell/main.h"
#include "platform/files.h"
#include "platform/system.h"
#include "model/save_files.h"
#include "model/stocks.h"
#include "test_support.h"

namespace qc::campaign {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 256;
struct Slot {
    char path[112];
    std::atomic<unsigned long long> committed;
    std::atomic<unsigned long long> pending;
    std::atomic<int> has_committed;
    std::atomic<int> has_pending;
};
struct Shared {
    Slot slots[kSlots];
    std::atomic<int> count;
    std::atomic<long long> replaces;    // completed by the child
    std::atomic<long long> iterations;  // of the child's save loop
    std::atomic<int> in_flight;         // a replace between its temporary and its rename
    std::atomic<int> untracked;         // replaces the slots had no room to record
    // The fake clock carries from child to child: a child starting from the
    // same moment again would find the videos its forerunners posted still in
    // the future, and they would never expire.
    std::atomic<double> clock;
};

unsigned long long fnv_start() { return 1469598103934665603ULL; }
unsigned long long fnv_add(unsigned long long h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 1099511628211ULL;
    return h;
}
unsigned long long fnv(const std::string& s) { return fnv_add(fnv_start(), s.data(), s.size()); }

Slot* find_slot(Shared& sh, const std::string& path, bool add) {
    const int n = sh.count.load();
    for (int k = 0; k < n; ++k)
        if (path == sh.slots[k].path) return &sh.slots[k];
    if (!add || n >= kSlots || path.size() >= sizeof sh.slots[0].path) return nullptr;
    Slot& s = sh.slots[n];
    std::snprintf(s.path, sizeof s.path, "%s", path.c_str());
    s.has_committed = 0;
    s.has_pending = 0;
    sh.count.store(n + 1);
    return &s;
}

// The child's file operations: the real calls, with each replace's hash noted.
struct RecordingOps final : FileOps {
    explicit RecordingOps(Shared& s) : sh(s) {}
    Shared& sh;
    std::map<int, std::string> names;                 // descriptor -> temporary
    std::map<std::string, unsigned long long> hashes;  // temporary -> hash so far
    // The template holds the temporary's name only once the call has made it: read it after.
    int make_temporary(char* name_template) override {
        const int fd = FileOps::make_temporary(name_template);
        return made(fd, name_template);
    }
    // A picture's replace, inside images/posts held open: recorded by its path.
    int make_temporary_in(int folder_fd, const std::string& folder, char* name_template) override {
        const int fd = FileOps::make_temporary_in(folder_fd, folder, name_template);
        return made(fd, folder + "/" + name_template);
    }
    int made(int fd, const std::string& name) {
        if (fd >= 0) {
            sh.in_flight = 1;
            names[fd] = name;
            hashes[name] = fnv_start();
        }
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        const ssize_t n = FileOps::write(fd, data, size);
        if (n > 0) hashes[names[fd]] = fnv_add(hashes[names[fd]], data, static_cast<size_t>(n));
        return n;
    }
    int rename(const char* from, const char* to) override {
        return renamed(from, to, [&] { return FileOps::rename(from, to); });
    }
    int rename_in(int folder_fd, const std::string& folder, const char* from, const char* to) override {
        return renamed(folder + "/" + from, folder + "/" + to,
                       [&] { return FileOps::rename_in(folder_fd, folder, from, to); });
    }
    template <class Rename>
    int renamed(const std::string& from, const std::string& to, Rename rename_now) {
        Slot* s = find_slot(sh, to, true);
        const unsigned long long h = hashes[from];
        if (s) {
            s->pending = h;
            s->has_pending = 1;
        }
        if (!s) sh.untracked++;
        const int r = rename_now();
        if (r == 0 && s) {
            s->committed = h;
            s->has_committed = 1;
            s->has_pending = 0;
            sh.replaces++;
        }
        hashes.erase(from);
        sh.in_flight = 0;
        return r;
    }
};

std::string read_all(const fs::path& p) {
    std::string out;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// The stock kind's history: 9999 entries in memory, so that each step writes 10000.
StockHistory long_history(std::mt19937_64& rng) {
    StockHistory h;
    long long v = 0;
    for (long long k = 0; k < 9999; ++k) {
        v += static_cast<long long>(rng() % 301) - 150;
        h.values.push_back(v);
        h.steps.push_back(k);
    }
    return h;
}

// The child: one kind of save, over and over, until it is killed.
[[noreturn]] void save_loop(const std::string& kind, Shared& sh, int ready_fd, unsigned long long seed) {
    ::setpgid(0, 0);
    ::alarm(120);  // a child the parent lost track of still ends
    RecordingOps ops(sh);
    test::FakeClock fake_clock;
    fake_clock.t = std::max(fake_clock.t, sh.clock.load());
    SeededRandom rng(seed);
    use_clock(&fake_clock);
    use_random(&rng);
    std::mt19937_64 local(seed);
    try {
        Main m;
        use_file_ops(&ops);
        auto& apps = *m.game->apps;
        DoZizeApp& channel = *apps.channel;
        channel.progress->apps_open_this_run.push_back(channel.app_name);
        channel.chosen_brand = channel.brands_textbox[1].get();
        Stock& stock = *apps.stocks->stocks[1];
        const StockHistory base = long_history(local);
        fake_clock.t += 3;  // past the stocks' start-up gate
        if (::write(ready_fd, "r", 1) != 1) ::_exit(4);
        for (long long k = 0;; ++k) {
            if (kind == "stats") {
                m.progress.quibbets += Num(static_cast<long long>(local() % 1000));
                m.progress.t_bear_fed = k % 110;
                m.progress.save();
            } else if (kind == "stock") {
                stock.value_history = base;
                stock.step = base.steps.back();
                stock.value = base.values.back();
                stock.simulate();
            } else if (kind == "keywords") {
                apps.booster->pick_keywords();
            } else if (kind == "video") {
                // The clock moves on before the post, so that the next child
                // starts later than it even when this one dies posting.
                fake_clock.t += 61;
                sh.clock = fake_clock.t;
                // Every video past its time expires first (the game expires one
                // a frame; a child may be killed before its next frame), so the
                // channel keeps about ten and their pictures go with the post's save.
                size_t before = 0;
                do {
                    before = channel.videos.posted.size();
                    channel.expire_video_and_reweigh_stocks();
                } while (channel.videos.posted.size() < before);
                m.progress.quibbets = Num(1000000);
                channel.typed_text = "bear poop " + std::to_string(k);
                channel.post_video();
                m.progress.save();
            } else if (kind == "reset") {
                m.progress.golden_quibbets = k % 4;
                fake_clock.day = 1 + static_cast<int>(k % 28);
                m.progress.reset_round(true);
            } else {
                // A save file without a loop of its own: the save that
                // writes every file, as the periodic save and the exit do.
                m.progress.quibbets += Num(static_cast<long long>(local() % 1000));
                m.save_progress();
            }
            sh.iterations++;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill campaign child (%s): %s\n", kind.c_str(), e.what());
    }
    ::_exit(3);
}

int stale_temporaries() {
    int n = 0;
    for (const char* folder : {"data", "data/users", "data/stocks", "images/posts"})
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            // ".<name>.XXXXXX"
            if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.') ++n;
        }
    return n;
}

// Pictures of expired videos are gone for good (the start removes any no
// video owns): their slots make room for the pictures still to come.
void forget_removed_pictures(Shared& sh) {
    int kept = 0;
    const int n = sh.count.load();
    for (int k = 0; k < n; ++k) {
        Slot& s = sh.slots[k];
        std::error_code ec;
        if (std::string_view(s.path).starts_with("images/posts/") && !fs::exists(s.path, ec)) continue;
        if (kept != k) {
            std::memcpy(sh.slots[kept].path, s.path, sizeof s.path);
            sh.slots[kept].committed = s.committed.load();
            sh.slots[kept].pending = s.pending.load();
            sh.slots[kept].has_committed = s.has_committed.load();
            sh.slots[kept].has_pending = s.has_pending.load();
        }
        ++kept;
    }
    sh.count = kept;
}

struct Tally {
    double window_ms = 20;  // kills land uniformly in 0..window after the child is ready
    int kills = 0, passed = 0, mid_replace = 0, torn = 0, unreadable = 0, stale = 0, failed_starts = 0,
        lost_children = 0, unchecked = 0;
};

// One kill of a child saving `kind`; checks the folder and counts.
void one_kill(const std::string& kind, Shared& sh, std::mt19937_64& rng, Tally& t) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const unsigned long long child_seed = rng();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        save_loop(kind, sh, ready[1], child_seed);
    }
    ::setpgid(pid, pid);
    ::close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    const bool up = ::poll(&p, 1, 60000) == 1 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    const long long iterations_before = sh.iterations.load();
    const auto t0 = std::chrono::steady_clock::now();
    const auto delay = std::chrono::microseconds(static_cast<long long>(
        static_cast<double>(rng() % 1000001) / 1e6 * t.window_ms * 1000));
    if (up) std::this_thread::sleep_for(delay);
    ::kill(-pid, SIGKILL);
    const bool during_replace = sh.in_flight.load() != 0;
    // The window spans about two rounds of the loop, however slow one kind's
    // saves are (a posted video's picture takes far longer than a statistics
    // save): every moment of the loop gets kills.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long long done = sh.iterations.load() - iterations_before;
    const double round_ms = done > 0 ? ms / static_cast<double>(done) : 2 * t.window_ms;
    t.window_ms = std::clamp(2 * round_ms, 20.0, 3000.0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++t.kills;
    bool ok = up && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!ok) {
        ++t.lost_children;
        std::printf("  kill %d (%s): the child %s\n", t.kills, kind.c_str(),
                    up ? "ended before the kill" : "never got ready");
    }

    bool in_replace = during_replace;
    for (int k = 0; k < sh.count.load(); ++k) {
        Slot& s = sh.slots[k];
        in_replace = in_replace || s.has_pending.load();
        std::error_code ec;
        if (!fs::exists(s.path, ec)) {
            // Only a picture of an expired video may be gone (removed on purpose
            // after the map was saved without it), or a file never replaced.
            if (s.has_committed && !std::string(s.path).starts_with("images/posts/")) {
                ++t.torn;
                ok = false;
                std::printf("  kill %d (%s): %s is gone\n", t.kills, kind.c_str(), s.path);
            }
            continue;
        }
        const std::string content = read_all(s.path);
        const unsigned long long h = fnv(content);
        const bool old_one = s.has_committed && h == s.committed;
        const bool new_one = s.has_pending && h == s.pending;
        if (!old_one && !new_one) {
            ++t.torn;
            ok = false;
            std::printf("  kill %d (%s): %s holds neither the old nor the new content (%zu bytes)\n", t.kills,
                        kind.c_str(), s.path, content.size());
            continue;
        }
        try {
            if (std::string(s.path).ends_with(".png")) {
                SDL_Surface* img = IMG_Load(s.path);
                if (!img) throw GameError(std::string(s.path) + ": not a picture: " + IMG_GetError());
                SDL_FreeSurface(img);
            } else if (const SaveFile* row = save_file_of(s.path)) {
                row->load(s.path);  // as the next start reads it (a new game's files too)
            } else {
                (void)read_json_file(s.path);
            }
        } catch (const GameError& e) {
            ++t.unreadable;
            ok = false;
            std::printf("  kill %d (%s): %s\n", t.kills, kind.c_str(), e.what());
        }
    }
    if (in_replace) ++t.mid_replace;
    // The recorded state now describes the folder as it is: the pending
    // replace either happened or never will.
    for (int k = 0; k < sh.count.load(); ++k) {
        Slot& s = sh.slots[k];
        if (s.has_pending) {
            const std::string content = read_all(s.path);
            if (fs::exists(s.path) && fnv(content) == s.pending) {
                s.committed = s.pending.load();
                s.has_committed = 1;
            }
            s.has_pending = 0;
        }
    }

    if (const test::StartOutcome start = test::start_in_child(60); start.kind != test::StartOutcome::Started) {
        ++t.failed_starts;
        ok = false;
        std::printf("  kill %d (%s): the next start failed: %s\n", t.kills, kind.c_str(),
                    start.kind == test::StartOutcome::Killed ? "no start within 60 s" : start.message.c_str());
    }
    forget_removed_pictures(sh);
    if (const int untracked = sh.untracked.exchange(0); untracked > 0) {
        t.unchecked += untracked;
        ok = false;
        std::printf("  kill %d (%s): %d replaces went unchecked: no room to record them\n", t.kills, kind.c_str(),
                    untracked);
    }
    if (const int n = stale_temporaries(); n > 0) {
        t.stale += n;
        ok = false;
        std::printf("  kill %d (%s): %d temporaries left after the next start\n", t.kills, kind.c_str(), n);
    }
    if (ok) ++t.passed;
}

}  // namespace

std::vector<std::string> kill_kinds() {
    std::vector<std::string> kinds;
    for (const SaveFile& row : save_files())
        if (!row.kill_kind.empty() && std::find(kinds.begin(), kinds.end(), row.kill_kind) == kinds.end())
            kinds.push_back(row.kill_kind);
    kinds.push_back("reset");  // every file the round's end writes
    return kinds;
}

int kill_campaign(const std::vector<std::string>& kinds, int kills_per_kind, unsigned long long seed) {
    auto* sh = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (sh == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    std::mt19937_64 rng(seed);
    int failed_total = 0;
    for (const auto& kind : kinds) {
        const std::vector<std::string> known = kill_kinds();
        if (std::find(known.begin(), known.end(), kind) == known.end()) {
            std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
            return 2;
        }
        const auto t0 = std::chrono::steady_clock::now();
        test::GameFolder folder;  // one folder per kind: its state carries from kill to kill
        new (sh) Shared{};
        sh->iterations = 0;
        // The files as they are before the first kill are the first "old" content.
        for (const auto& e : fs::recursive_directory_iterator("data"))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') {
                Slot* s = find_slot(*sh, e.path().string(), true);
                s->committed = fnv(read_all(e.path()));
                s->has_committed = 1;
            }
        Tally t;
        for (int k = 0; k < kills_per_kind; ++k) {
            one_kill(kind, *sh, rng, t);
            // Full-length runs take many minutes per kind: show where they are.
            if (t.kills % 100 == 0 && t.kills < kills_per_kind)
                std::fprintf(stderr, "  %s: %d of %d kills, %d passed\n", kind.c_str(), t.kills, kills_per_kind,
                             t.passed);
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const int failed = t.kills - t.passed;
        failed_total += failed;
        std::printf(
            "kill campaign %-8s: %d kills, %d passed, %d failed (killed during a replace: %d; torn or lost files: %d; "
            "unreadable: %d; stale temporaries: %d; failed starts: %d; children not killed: %d; unchecked replaces: %d; "
            "replaces completed: %lld; kill window up to %.0f ms; %.1f s)\n",
            kind.c_str(), t.kills, t.passed, failed, t.mid_replace, t.torn, t.unreadable, t.stale, t.failed_starts,
            t.lost_children, t.unchecked, sh->replaces.load(), t.window_ms, secs);
        std::fflush(stdout);
    }
    ::munmap(sh, sizeof(Shared));
    return failed_total == 0 ? 0 : 1;
}

}  // namespace qc::campaign
