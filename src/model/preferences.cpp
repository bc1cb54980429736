#include "model/preferences.h"

#include <algorithm>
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

// The file as a whole: an object of members, or damaged.
Json read_object(const std::string& path) {
    Json j = read_json_file(path);
    if (!j.is_object()) throw GameError(path + ": is not a JSON object of settings");
    return j;
}

// The game's own members, in the order a new game's file lists them. A
// switch is added by its field and its row here; the screen shows it by its
// row in the settings screen's table.
const std::vector<ChoiceMember>& own_choice_members() {
    static const std::vector<ChoiceMember> members{
        {.name = "sound", .flag = &Choices::sound_on},
        {.name = "volume", .number = &Choices::volume, .lowest = 0, .highest = Choices::kLoudest},
        {.name = "reduced_motion", .flag = &Choices::reduced_motion},
        {.name = "numbers", .notation = &Choices::numbers, .joins_when_chosen = true},
    };
    return members;
}

std::vector<ChoiceMember>& all_choice_members() {
    static std::vector<ChoiceMember> members = own_choice_members();
    return members;
}

}  // namespace

const std::vector<ChoiceMember>& choice_members() { return all_choice_members(); }

void use_added_switch_choices(const std::vector<std::string>& names) {
    all_choice_members() = own_choice_members();
    for (const std::string& name : names) all_choice_members().push_back({.name = name});
}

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

std::string Preferences::take_member(const ChoiceMember& member, const Json& value) {
    const Choices defaults;
    const std::string where = path + ": \"" + member.name + "\"";
    if (member.is_switch()) {
        if (value.is_boolean()) {
            set_on(member, value.get<bool>());
            return "";
        }
        set_on(member, member.switch_of(defaults));
        return where + " is neither true nor false";
    }
    if (member.notation) {
        const auto named = value.is_string() ? notation_named(value.get<std::string>()) : std::nullopt;
        this->*member.notation = named.value_or(defaults.*member.notation);
        return named ? "" : where + " is none of \"plain\", \"grouped\", \"short\" and \"scientific\"";
    }
    try {
        this->*member.number = static_cast<int>(whole_entry(value, where, member.lowest, member.highest));
        return "";
    } catch (const GameError& e) {
        this->*member.number = defaults.*member.number;
        return e.what();
    }
}

std::vector<std::string> Preferences::take(const Json& j) {
    file = j;
    std::vector<std::string> problems;
    // A bad member is named, left at its default and dropped: the next save writes a good one.
    const auto bad = [&](const std::string& name, std::string problem) {
        problems.push_back(std::move(problem));
        file.erase(name);
    };
    for (const ChoiceMember& member : choice_members()) {
        if (!j.contains(member.name)) continue;
        std::string wrong = take_member(member, j[member.name]);
        if (!wrong.empty()) bad(member.name, std::move(wrong));
    }
    if (j.contains("window")) {
        std::string wrong = take_window(j["window"]);
        if (!wrong.empty()) {
            window = window_read = Choices{}.window;
            bad("window", std::move(wrong));
        }
    }
    return problems;
}

Preferences::Preferences(std::string file_path) : path(std::move(file_path)) {
    if (missing(path)) {
        say(path + ": missing; the settings start from their defaults");
        return;
    }
    Json j;
    try {
        j = read_object(path);
    } catch (const GameError& e) {
        // A file that is not an object of members is not trusted at all: its
        // last good copy, or the defaults.
        damaged = true;
        const std::string copy = backup_path(path);
        if (!missing(copy)) {
            try {
                if (take(read_object(copy)).empty()) {
                    say(std::string(e.what()) + "; its last good copy " + copy + " is used");
                    return;
                }
            } catch (const GameError&) {
            }
            reset_choices();
        }
        say(std::string(e.what()) + "; the settings start from their defaults");
        return;
    }
    for (const std::string& problem : take(j)) say(problem + "; it starts from its default");
}

bool Preferences::is_on(const ChoiceMember& choice) const {
    if (choice.flag) return this->*choice.flag;
    const auto at = file.find(choice.name);
    return at != file.end() && at->is_boolean() && at->get<bool>();
}

void Preferences::set_on(const ChoiceMember& choice, bool on) {
    if (choice.flag) this->*choice.flag = on;
    else file[choice.name] = on;
}

void Preferences::reset_choices() {
    static_cast<Choices&>(*this) = Choices{};
    window_read = window;
    file = Json::object();
}

namespace {

// A placement as the loader takes it back: a window X lets grow without bound
// (no window manager) is remembered at the largest size a start accepts.
WindowPlacement loadable(WindowPlacement w) {
    w.width = std::clamp(w.width, 0, kLargestWindowSide);
    w.height = std::clamp(w.height, 0, kLargestWindowSide);
    w.x = std::clamp(w.x, -Preferences::kLargestPosition, Preferences::kLargestPosition);
    w.y = std::clamp(w.y, -Preferences::kLargestPosition, Preferences::kLargestPosition);
    return w;
}

}  // namespace

bool Preferences::save() {
    unsaved = true;
    if (damaged) {
        try {
            const std::string kept = keep_damaged(path);
            if (!kept.empty()) say(path + ": could not be read; it is kept as " + kept);
        } catch (const GameError& e) {
            // Told once and signed as a failing save: each later save would otherwise tell it again.
            save_failed(path, e.what());
            return false;
        }
        damaged = false;
    }
    put_choices();
    window = loadable(window);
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
    // Read back as a start would: a file the game would not take whole never becomes the last good copy.
    unsaved = !save_file(path, to_json(file), check_file);
    return !unsaved;
}

namespace {

Json value_of(const ChoiceMember& member, const Choices& choices) {
    if (member.notation) return std::string(notation_name(choices.*member.notation));
    return member.is_switch() ? Json(member.switch_of(choices)) : Json(choices.*member.number);
}

// Whether the member goes into a file that does not hold it yet.
bool written_new(const ChoiceMember& member, const Choices& choices) {
    return !member.joins_when_chosen || value_of(member, choices) != value_of(member, Choices{});
}

}  // namespace

void Preferences::put_choices() {
    for (const ChoiceMember& member : choice_members())
        if (file.contains(member.name) || written_new(member, *this))
            file[member.name] = member.is_switch() ? Json(is_on(member)) : value_of(member, *this);
}

std::string Preferences::fresh_text() {
    // The game's own members only: a new game's file is the same whoever asks.
    Json fresh = Json::object();
    for (const ChoiceMember& member : own_choice_members())
        if (written_new(member, Choices{})) fresh[member.name] = value_of(member, Choices{});
    return to_json(fresh);
}

void Preferences::check_file(const std::string& file_path) {
    Preferences reader(file_path, Unread{});
    const std::vector<std::string> problems = reader.take(read_object(file_path));
    if (!problems.empty()) throw GameError(problems.front());
}

bool Preferences::save_if_unsaved() { return !unsaved || save(); }

}  // namespace qc
