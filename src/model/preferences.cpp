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
    // Read back as a start would: a file the game would not take never becomes the last good copy.
    return save_file(path, to_json(file), [reader = *this](const std::string& written) mutable {
        const std::string problem = reader.take(read_json_file(written));
        if (!problem.empty()) throw GameError(problem);
    });
}

}  // namespace qc
