#include "model/game_transfer.h"

#include <algorithm>
#include <optional>
#include <set>

#include "form/json_form.h"
#include "form/text.h"
#include "model/save_files.h"
#include "platform/files.h"
#include "platform/saves.h"
#include "platform/scratch_file.h"
#include "platform/system.h"

namespace qc {

namespace {

// The file holds an object of texts in an object: nothing deeper.
constexpr int kGameFileDepth = 2;

bool well_formed_utf8(std::string_view s) { return escape_invalid_utf8(s).size() == s.size(); }

// Whether `text` opens more lists or objects in one another than the file
// holds; brackets inside texts do not count.
bool nested_too_deep(std::string_view text) {
    int depth = 0;
    bool in_text = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (in_text) {
            if (c == '\\') ++k;
            else if (c == '"') in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kGameFileDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The file's names as they stand in the text, each once: the parser keeps
// only the last of a name given twice.
std::vector<std::string> names_in_order(std::string_view text) {
    std::vector<std::string> names;
    const auto keep = [&names](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 2 && event == Json::parse_event_t::key) names.push_back(parsed.get<std::string>());
        return true;
    };
    const Json parsed = Json::parse(text, keep, false);
    (void)parsed;
    return names;
}

[[noreturn]] void refuse(const std::string& source, const std::string& problem) {
    throw GameError(source + ": " + problem + "; nothing was imported");
}

const Json& member(const Json& file, const char* name, const std::string& source) {
    if (!file.contains(name)) refuse(source, std::string("has no \"") + name + "\"");
    return file[name];
}

void check_header(const Json& file, const std::string& source) {
    const Json& format = member(file, "format", source);
    if (!format.is_string() || format.get<std::string>() != kGameFileFormat)
        refuse(source, "is not a Quibbet Clicker game file (its \"format\" is not \"" + std::string(kGameFileFormat) +
                           "\")");
    const Json& version = member(file, "version", source);
    if (!version.is_number_integer() || version.get<long long>() != kGameFileVersion)
        refuse(source, "is a game file of another version than " + std::to_string(kGameFileVersion) +
                           ", which this game cannot read");
}

void check_names(const Json& files, std::string_view text, const std::string& source) {
    std::set<std::string> seen;
    for (const std::string& name : names_in_order(text)) {
        if (!save_file_of(name) || !files.contains(name))
            refuse(source, "holds " + quoted_text(cut_text(name, 80)) + ", which is not one of the game's save files");
        if (!seen.insert(name).second) refuse(source, "holds " + name + " twice");
        const Json& bytes = files[name];
        if (!bytes.is_string()) refuse(source, "holds " + name + " as something other than its text");
        if (static_cast<long long>(bytes.get_ref<const std::string&>().size()) > kDataFileLimit)
            refuse(source, "holds " + name + " larger than any save the game reads");
    }
}

// The loader's message names the scratch file: name the member instead.
std::string message_for(const std::string& what, const ScratchFile& scratch, const std::string& name) {
    std::string out = what;
    for (size_t at = out.find(scratch.path()); at != std::string::npos; at = out.find(scratch.path(), at))
        out.replace(at, scratch.path().size(), name);
    return out;
}

void check_with_loader(const std::string& name, const std::string& bytes, const std::string& source) {
    const SaveFile* row = save_file_of(name);
    const ScratchFile scratch(name, bytes);
    try {
        row->load(scratch.path());
    } catch (const GameError& e) {
        refuse(source, "its " + message_for(e.what(), scratch, name));
    }
}

// What each file holds now, to put back should a later write fail; none for
// a file that is not there.
std::vector<std::optional<std::string>> files_now(const GameFiles& files, const std::string& source) {
    std::vector<std::optional<std::string>> now;
    for (const auto& file : files) {
        if (file_missing(file.first)) {
            now.emplace_back();
            continue;
        }
        try {
            now.emplace_back(read_file(file.first));
        } catch (const GameError& e) {
            refuse(source, std::string("the game's own ") + e.what() + ", and a file the game cannot read is never replaced");
        }
    }
    return now;
}

void put_back(const GameFiles& files, const std::vector<std::optional<std::string>>& before, size_t written) {
    for (size_t k = written; k-- > 0;) {
        try {
            if (before[k]) write_file_atomic(files[k].first, *before[k]);
            else remove_file(files[k].first);
        } catch (const GameError& e) {
            report_problem(e.what());
        }
    }
}

}  // namespace

GameFiles gather_game_files() {
    GameFiles files;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            if (file_missing(path)) continue;
            row.load(path);
            std::string bytes = read_file(path);
            if (!well_formed_utf8(bytes)) throw GameError(path + ": holds bytes that are not text (UTF-8)");
            files.emplace_back(path, std::move(bytes));
        }
    return files;
}

std::string game_file_text(const GameFiles& files) {
    Json by_name = Json::object();
    for (const auto& file : files) by_name[file.first] = file.second;
    Json out = Json::object();
    out["format"] = kGameFileFormat;
    out["version"] = kGameFileVersion;
    out["files"] = std::move(by_name);
    return to_json(out);
}

std::string export_file_name() { return kExportPrefix + time_stamp() + kExportSuffix; }

GameFiles parse_game_file(std::string_view text, const std::string& source) {
    if (text.empty()) refuse(source, "is empty");
    if (nested_too_deep(text)) refuse(source, "is not a Quibbet Clicker game file (it nests too deep)");
    const Json file = Json::parse(text, nullptr, false);
    if (file.is_discarded()) refuse(source, "is not a Quibbet Clicker game file (not JSON)");
    if (!file.is_object()) refuse(source, "is not a Quibbet Clicker game file (not a JSON object)");
    check_header(file, source);
    const Json& files = member(file, "files", source);
    if (!files.is_object()) refuse(source, "holds its \"files\" as something other than an object");
    check_names(files, text, source);
    GameFiles out;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths)
            out.emplace_back(path, files.contains(path) ? files[path].get<std::string>() : row.fresh);
    return out;
}

GameFiles read_game_file(const std::string& path) {
    std::string text;
    try {
        text = read_file(path, kGameFileLimit);
    } catch (const GameError& e) {
        throw GameError(std::string(e.what()) + "; nothing was imported");
    }
    GameFiles files = parse_game_file(text, path);
    for (const auto& file : files) check_with_loader(file.first, file.second, path);
    return files;
}

void write_game_files(const GameFiles& files, const std::string& source) {
    const std::vector<std::optional<std::string>> before = files_now(files, source);
    for (size_t k = 0; k < files.size(); ++k) {
        try {
            write_file_atomic(files[k].first, files[k].second);
        } catch (const GameError& e) {
            put_back(files, before, k);
            throw GameError(source + ": could not be imported, " + e.what() + "; every file is as it was");
        }
    }
}

}  // namespace qc
