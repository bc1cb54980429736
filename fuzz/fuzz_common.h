#pragma once
// Shared by the loader fuzz targets: a game folder in /tmp made once, the
// input written as one save file, the real loader called. Every input must end
// loaded or in a GameError naming the file, and write nothing. An input the
// loader accepted is then played, saved and quit (play_through.h): every file
// the game wrote must load again. Anything else aborts, which libFuzzer
// reports and keeps as a crash input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/save_files.h"
#include "platform/system.h"
#include "play_through.h"

namespace qc::fuzz {

namespace fs = std::filesystem;

// The save files of a new game (the table's), in place of whatever the last input left.
inline void lay_out_saves() {
    fs::remove_all("data");
    fs::remove_all("images/posts");
    fs::create_directories("images/posts");
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            fs::create_directories(fs::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << row.fresh;
        }
}

inline void make_folder() {
    static bool made = false;
    if (made) return;
    made = true;
    std::string tmpl = (fs::temp_directory_path() / "qc-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    fs::current_path(tmpl);
    lay_out_saves();
    // The game's pictures and font, for the play: copies, which the game may rely on being its own.
    for (const char* assets : {"images", "fonts"})
        fs::copy(fs::path(QC_ASSET_DIR) / assets, assets, fs::copy_options::recursive | fs::copy_options::skip_existing);
    // The play draws on no screen.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The folder goes when the fuzzer ends.
    static std::string dir = tmpl;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dir, ec);
    });
}

// Every file in the folder but `input`, with its size and change time.
inline std::string snapshot(const std::string& input) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        const std::string rel = fs::relative(e.path(), ".").string();
        if (rel == input) continue;
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        out += rel + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return out;
}

// What a loader accepted, judged by what the game then writes: a short game
// played, saved and loaded again. The start may still refuse what this loader
// accepted (a picture, another file): only what the game writes after starting
// is judged.
inline void play_and_judge(const std::string& path, size_t size) {
    if (!test::give_videos_pictures()) return;
    // Short, for the fuzzer's pace: the tests play longer (test_written_loads.cpp).
    const test::PlayOutcome out = test::play_save_and_load(size, {.passes = 12, .post = false, .next_start = false});
    if (out.started && !out.problems.empty()) {
        std::fprintf(stderr, "%s was accepted, but what the game then wrote was not:\n%s", path.c_str(),
                     out.problems.c_str());
        std::abort();
    }
}

// Writes the input as `path` and runs `load` on it; an input it accepts is
// then judged by `judge`.
template <class Load, class Judge>
int run_one(const std::string& path, const uint8_t* data, size_t size, Load load, Judge judge) {
    make_folder();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string before = snapshot(path);
    bool accepted = false;
    try {
        load();
        accepted = true;
    } catch (const GameError& e) {
        const std::string what = e.what();
        if (what.rfind(path + ": ", 0) != 0) {
            std::fprintf(stderr, "error that does not name %s: %s\n", path.c_str(), what.c_str());
            std::abort();
        }
    }
    if (snapshot(path) != before) {
        std::fprintf(stderr, "loading %s wrote in the game folder:\nbefore:\n%s\nafter:\n%s\n", path.c_str(),
                     before.c_str(), snapshot(path).c_str());
        std::abort();
    }
    if (accepted) {
        judge();
        lay_out_saves();
    }
    return 0;
}

template <class Load>
int run_one(const std::string& path, const uint8_t* data, size_t size, Load load) {
    return run_one(path, data, size, load, [&path, size] { play_and_judge(path, size); });
}

}  // namespace qc::fuzz
