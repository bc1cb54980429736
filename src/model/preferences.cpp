#include "model/preferences.h"

#include <cstdio>
#include <filesystem>

#include "platform/system.h"
#include "platform/saves.h"

namespace qc {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "quibbet-clicker: %s\n", line.c_str()); }

bool missing(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

}  // namespace

std::string Preferences::take_window(const Json& w) {
    const std::string where = path + ": \"window\"";
    if (!w.is_object()) return where + " is not a JSON object";
    WindowPlacement p;
    try {
        p.width = static_cast<int>(whole_entry(w.value("width", Json(0)), where + " \"width\"", 0, kLargestWindowSide));
        p.height = static_cast<int>(whole_entry(w.value("height", Json(0)), where + " \"height\"", 0, kLargestWindowSide));
        p.has_position = w.contains("x") && w.contains("y");
        if (p.has_position) {
            p.x = static_cast<int>(whole_entry(w["x"], where + " \"x\"", -kLargestPosition, kLargestPosition));
            p.y = static_cast<int>(whole_entry(w["y"], where + " \"y\"", -kLargestPosition, kLargestPosition));
        }
    } catch (const GameError& e) {
        return e.what();
    }
    for (auto [name, to] : {std::pair{"maximised", &p.maximised}, std::pair{"fullscreen", &p.fullscreen}}) {
        if (!w.contains(name)) continue;
        if (!w[name].is_boolean()) return where + " \"" + name + "\" is neither true nor false";
        *to = w[name].get<bool>();
    }
    window = window_read = p;
    return "";
}

std::string Preferences::take(const Json& j) {
    if (!j.is_object()) return path + ": is not a JSON object of settings";
    std::string problem;
    const auto flag = [&](const char* name, bool& to) {
        if (!j.contains(name)) return;
        if (j[name].is_boolean()) to = j[name].get<bool>();
        else if (problem.empty()) problem = path + ": \"" + name + "\" is neither true nor false";
    };
    flag("sound", sound_on);
    flag("reduced_motion", reduced_motion);
    if (j.contains("volume")) {
        try {
            volume = static_cast<int>(whole_entry(j["volume"], path + ": \"volume\"", 0, 100));
        } catch (const GameError& e) {
            if (problem.empty()) problem = e.what();
        }
    }
    if (j.contains("window")) {
        std::string wrong = take_window(j["window"]);
        if (problem.empty()) problem = std::move(wrong);
    }
    file = j;
    return problem;
}

Preferences::Preferences(std::string file_path) : path(std::move(file_path)) {
    std::string problem;
    if (missing(path)) {
        problem = path + ": missing";
    } else {
        try {
            problem = take(read_json_file(path));
        } catch (const GameError& e) {
            problem = e.what();
        }
        damaged = !problem.empty();
    }
    if (problem.empty()) return;
    // What the damaged file held is not trusted at all: its last good copy, or the defaults.
    reset_choices();
    const std::string copy = backup_path(path);
    if (!missing(copy)) {
        try {
            if (take(read_json_file(copy)).empty()) {
                say(problem + "; its last good copy " + copy + " is used");
                return;
            }
        } catch (const GameError&) {
        }
        reset_choices();
    }
    say(problem + "; the settings start from their defaults");
}

void Preferences::reset_choices() {
    sound_on = true;
    volume = kDefaultVolume;
    reduced_motion = false;
    window = window_read = WindowPlacement{};
    file = Json::object();
}

bool Preferences::save() {
    if (damaged) {
        try {
            const std::string kept = keep_damaged(path);
            if (!kept.empty()) say(path + ": could not be read; it is kept as " + kept);
        } catch (const GameError& e) {
            report_problem(e.what());
            return false;
        }
        damaged = false;
    }
    file["sound"] = sound_on;
    file["volume"] = volume;
    file["reduced_motion"] = reduced_motion;
    // The window member changes only with the window: as read, it is written back as it was.
    if (window.width > 0 && window != window_read) {
        Json& w = file["window"];
        if (!w.is_object()) w = Json::object();
        w["width"] = window.width;
        w["height"] = window.height;
        if (window.has_position) {
            w["x"] = window.x;
            w["y"] = window.y;
        } else {
            w.erase("x");
            w.erase("y");
        }
        w["maximised"] = window.maximised;
        w["fullscreen"] = window.fullscreen;
        window_read = window;
    }
    // Read back as a start would: a file the game would not take never becomes the last good copy.
    return save_file(path, to_json(file), [reader = *this](const std::string& written) mutable {
        const std::string problem = reader.take(read_json_file(written));
        if (!problem.empty()) throw GameError(problem);
    });
}

}  // namespace qc
