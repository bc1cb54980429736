/*
 * Turns the game's saves and video pictures into one JSON text and back, with GameFiles as the
 * list passed between the steps. An export goes from gather_game_files to game_file_text. An
 * import goes from read_game_file, which parses the text, runs the loaders and then checks the
 * pictures, to write_game_files. The last does not look at the content again, so it must be given
 * a list that read_game_file returned. Problems surface as GameError, and those found while
 * reading are thrown before any save is replaced.
 */
#include "model/game_transfer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "form/json_form.h"
#include "form/text.h"
#include "model/save_files.h"
#include "model/video_record.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/png_check.h"
#include "platform/saves.h"
#include "platform/scratch_file.h"
#include "platform/system.h"

namespace qc {

namespace {

// The file holds objects of texts in an object: nothing deeper.
constexpr int kGameFileDepth = 2;
constexpr const char* kFilesMember = "files";
constexpr const char* kPicturesMember = "pictures";

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Length of the base64 text with its padding: each started group of three bytes takes four
// characters, so 4 bytes give (4 + 2) / 3 * 4 = 8.
constexpr long long base64_size(long long bytes) { return (bytes + 2) / 3 * 4; }

std::string to_base64(std::string_view bytes) {
    std::string out;
    out.reserve(static_cast<size_t>(base64_size(static_cast<long long>(bytes.size()))));
    for (size_t k = 0; k < bytes.size(); k += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - k);
        unsigned long group = 0;
        // A short last group is filled with zero bits, and n bytes then give n + 1 characters
        // before the padding. The single byte 0x4D becomes "TQ==": its 24 bits are 0x4D0000, whose
        // first two six-bit values are 19 and 16.
        for (size_t j = 0; j < 3; ++j)
            group = group << 8 | (j < n ? static_cast<unsigned char>(bytes[k + j]) : 0U);
        for (size_t j = 0; j < 4; ++j) out += j <= n ? kBase64[group >> (18 - 6 * j) & 63] : '=';
    }
    return out;
}

// Strict: whole groups of four, only the alphabet, "=" only as the padding
// that ends the text.
std::optional<std::string> from_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t k = 0; k < text.size(); k += 4) {
        unsigned long group = 0;
        for (size_t j = 0; j < 4; ++j) {
            // Only the last `pad` places count as padding and read as zero bits. An "=" anywhere
            // else is looked up in the alphabet, is not found there, and fails the whole text.
            const bool padding = k + j >= text.size() - pad;
            const size_t at = padding ? 0 : kBase64.find(text[k + j]);
            if (at == std::string_view::npos) return std::nullopt;
            group = group << 6 | at;
        }
        for (size_t j = 0; j < 3; ++j) out += static_cast<char>(group >> (16 - 8 * j) & 255);
    }
    // Takes off the bytes that came from padding: "TQ==" decodes to three bytes and keeps one. It
    // cannot go below zero, since a non-zero pad means at least one whole group was decoded.
    out.resize(out.size() - pad);
    return out;
}

// An escaped byte takes four characters in place of one, so the size stays equal only when nothing
// had to be escaped.
bool well_formed_utf8(std::string_view s) { return escape_invalid_utf8(s).size() == s.size(); }

// The names in the file's `member` as they stand in the text, a name given
// twice twice: the parser keeps only the last.
std::vector<std::string> names_in_order(std::string_view text, const std::string& member) {
    std::vector<std::string> names;
    std::string in;
    // Depth 1 is a key of the outer object and depth 2 a key inside one of its members, so `in`
    // holds the member being read. Returning true keeps every value. If `member` itself stands
    // twice in the text, the names of both are collected, and callers must expect names the parsed
    // object no longer has.
    const auto keep = [&names, &in, &member](int depth, Json::parse_event_t event, Json& parsed) {
        if (event != Json::parse_event_t::key) return true;
        if (depth == 1) in = parsed.get<std::string>();
        else if (depth == 2 && in == member) names.push_back(parsed.get<std::string>());
        return true;
    };
    const Json parsed = Json::parse(text, keep, false);
    (void)parsed;
    return names;
}

[[noreturn]] void refuse(const std::string& source, const std::string& problem) {
    throw GameError(source + ": " + problem + "; nothing was imported");
}

// The returned reference points into `file` and lives only as long as it does. The contains test
// has to come first, because operator[] on a const object must not be given a key that is absent.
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
    // The type test comes first so that get runs only on an integer; a version written as "2" or
    // 2.0 is refused here.
    if (!version.is_number_integer() || version.get<long long>() < kOldestGameFileVersion ||
        version.get<long long>() > kGameFileVersion)
        refuse(source, "is a game file of another version than " + std::to_string(kGameFileVersion) +
                           ", which this game cannot read");
}

void check_names(const Json& files, std::string_view text, const std::string& source) {
    std::set<std::string> seen;
    for (const std::string& name : names_in_order(text, kFilesMember)) {
        // The contains test catches a name that stood only in an earlier "files" which a later one
        // replaced. It also guarantees that the lookup of files[name] below finds its key.
        if (!save_file_of(name) || !files.contains(name))
            refuse(source, "holds " + quoted_text(cut_text(name, 80)) + ", which is not one of the game's save files");
        if (!seen.insert(name).second) refuse(source, "holds " + name + " twice");
        const Json& bytes = files[name];
        if (!bytes.is_string()) refuse(source, "holds " + name + " as something other than its text");
        if (static_cast<long long>(bytes.get_ref<const std::string&>().size()) > kDataFileLimit)
            refuse(source, "holds " + name + " larger than any save the game reads");
    }
}

// The picture of video `id` as the file gives it, bounded before it is decoded.
std::string picture_bytes(const Json& picture, const std::string& id, const std::string& source) {
    if (!picture.is_string()) refuse(source, "holds the picture of video " + id + " as something other than a text");
    const std::string& text = picture.get_ref<const std::string&>();
    // Measured on the encoded text, so an oversized picture costs no decoding: the limit of
    // 2097152 bytes allows 2796204 characters.
    if (static_cast<long long>(text.size()) > base64_size(kPostPictureLimit))
        refuse(source, "holds the picture of video " + id + " larger than any picture the game makes");
    std::optional<std::string> bytes = from_base64(text);
    if (!bytes) refuse(source, "holds the picture of video " + id + " as something other than base64");
    return std::move(*bytes);
}

// The pictures, by the names the game gives them: from post ids, never
// from the file's words.
void parse_pictures(const Json& file, std::string_view text, const std::string& source, GameFiles& out) {
    if (!file.contains(kPicturesMember)) return;  // a version-1 file, or a game without videos
    const Json& pictures = file[kPicturesMember];
    if (!pictures.is_object()) refuse(source, "holds its \"pictures\" as something other than an object");
    std::set<std::string> seen;
    // Walks the names of the raw text rather than the parsed object, where a repeated id would
    // already have collapsed into one.
    for (const std::string& id : names_in_order(text, kPicturesMember)) {
        if (!is_post_id(id))
            refuse(source, "holds a picture for " + quoted_text(cut_text(id, 80)) +
                               ", which is not a post id (six decimal digits)");
        if (!seen.insert(id).second) refuse(source, "holds the picture of video " + id + " twice");
        // Named only in a "pictures" the parser dropped for a later one.
        if (!pictures.contains(id)) refuse(source, "holds its \"pictures\" twice");
        // The path is built only after is_post_id accepted the id, so no other text from the file
        // can become part of a path that is later written.
        out.emplace_back(post_picture_path(id), picture_bytes(pictures[id], id, source));
    }
}

// Each picture is of a video the file's data/videos.json holds (its loader
// passed it already) and one the game can show.
void check_pictures(const GameFiles& files, const std::string& source) {
    std::set<std::string> videos;
    for (const auto& file : files)
        if (file.first == kVideosFile)
            for (const auto& video : video_map_from_json(Json::parse(file.second), kVideosFile))
                videos.insert(video.first);
    for (const auto& file : files) {
        if (!is_picture_entry(file.first)) continue;
        // The id is the file name without its extension: images/posts/123456.png gives 123456.
        const std::string id = std::filesystem::path(file.first).stem().string();
        if (!videos.count(id))
            refuse(source, "holds a picture for video " + id + ", which is not one of its videos");
        const std::string problem = png_problem(file.second, kPostPictureSide, kPostPictureSide);
        if (!problem.empty()) refuse(source, "its picture of video " + id + " " + problem);
    }
}

// The loader's message names the scratch file: name the member instead.
std::string message_for(const std::string& what, const ScratchFile& scratch, const std::string& name) {
    std::string out = what;
    for (size_t at = out.find(scratch.path()); at != std::string::npos; at = out.find(scratch.path(), at))
        out.replace(at, scratch.path().size(), name);
    return out;
}

// The loaders take a path, not bytes, so the bytes go through a scratch file that has to exist
// until load returns. `name` must be one of the table's names, since the row is used without a
// null test.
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
    // Entry k belongs to files[k]; put_back relies on the two lists having the same order and
    // length, so a missing file still adds an empty entry.
    std::vector<std::optional<std::string>> now;
    for (const auto& file : files) {
        if (file_missing(file.first)) {
            now.emplace_back();
            continue;
        }
        try {
            const long long bound = is_picture_entry(file.first) ? kPictureFileLimit : kDataFileLimit;
            now.emplace_back(read_file(file.first, bound));
        } catch (const GameError& e) {
            // Without its present bytes a file could not be put back, so the import stops here,
            // before the first write.
            refuse(source, std::string("the game's own ") + e.what() + ", and a file the game cannot read is never replaced");
        }
    }
    return now;
}

void put_back(const GameFiles& files, const std::vector<std::optional<std::string>>& before, size_t written) {
    // `written` is a count, and the files are undone from the last to the first: 2 handles index
    // 1, then 0. The test before the decrement keeps the unsigned index from wrapping. A failure
    // is reported and the loop goes on, so one bad file does not stop the others from being
    // restored. An empty entry means the import created the file, so it is removed.
    for (size_t k = written; k-- > 0;) {
        try {
            if (before[k]) write_file_atomic(files[k].first, *before[k]);
            else remove_file(files[k].first);
        } catch (const GameError& e) {
            report_problem(e.what());
        }
    }
}

// The picture of each video of the exported map that has one.
void gather_pictures(GameFiles& files) {
    const auto videos = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == kVideosFile; });
    if (videos == files.end()) return;
    // The map is built once from `videos`, before the body adds to `files`. Adding may reallocate
    // the list and invalidate that iterator, so it must not be used inside the loop.
    for (const auto& video : video_map_from_json(Json::parse(videos->second), kVideosFile)) {
        const std::string path = post_picture_path(video.first);
        // A video without a picture file is still exported, just with no entry under "pictures".
        if (file_missing(path)) continue;
        std::string bytes = read_file(path, kPostPictureLimit);
        const std::string problem = png_problem(bytes, kPostPictureSide, kPostPictureSide);
        if (!problem.empty()) throw GameError(path + ": " + problem);
        files.emplace_back(path, std::move(bytes));
    }
}

// The browser's game folder has no images/posts until a picture goes there.
void make_posts_folder(const GameFiles& files, const std::string& source) {
    if (std::none_of(files.begin(), files.end(), [](const auto& f) { return is_picture_entry(f.first); })) return;
    std::error_code ec;
    // Makes only the last folder of the path; its parent has to exist already.
    std::filesystem::create_directory(kPostsFolder, ec);  // one there already is kept
    if (ec) refuse(source, std::string("the folder ") + kPostsFolder + " cannot be made (" + ec.message() + ")");
}

}  // namespace

bool is_picture_entry(const std::string& path) { return path.starts_with(std::string(kPostsFolder) + "/"); }

GameFiles gather_game_files() {
    GameFiles files;
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths) {
            // A missing save is no error: it stays out of the export, and parse_game_file fills
            // the gap with the row's fresh content.
            if (file_missing(path)) continue;
            row.load(path);
            std::string bytes = read_file(path);
            // The bytes travel as a JSON string, which holds Unicode text only; other bytes could
            // not come back exactly as they were.
            if (!well_formed_utf8(bytes)) throw GameError(path + ": holds bytes that are not text (UTF-8)");
            files.emplace_back(path, std::move(bytes));
        }
    gather_pictures(files);
    return files;
}

std::string game_file_text(const GameFiles& files) {
    Json by_name = Json::object(), pictures = Json::object();
    for (const auto& file : files)
        if (is_picture_entry(file.first))
            pictures[std::filesystem::path(file.first).stem().string()] = to_base64(file.second);
        else
            by_name[file.first] = file.second;
    Json out = Json::object();
    out["format"] = kGameFileFormat;
    out["version"] = kGameFileVersion;
    out[kFilesMember] = std::move(by_name);
    out[kPicturesMember] = std::move(pictures);
    std::string text = to_json(out);
    // Measures the finished text, with its escapes and base64, because that is the size
    // read_game_file bounds. The shift turns bytes into megabytes: 64 << 20 prints as 64.
    if (static_cast<long long>(text.size()) > kGameFileLimit)
        throw GameError("the game is larger than a game file holds (" + std::to_string(kGameFileLimit >> 20) + " MB)");
    return text;
}

std::string export_file_name() { return kExportPrefix + time_stamp() + kExportSuffix; }

GameFiles parse_game_file(std::string_view text, const std::string& source) {
    if (text.empty()) refuse(source, "is empty");
    // Looks at the raw text, so that deep nesting is refused before the parser builds anything
    // from it.
    if (too_deep_at(text, kGameFileDepth) != std::string::npos) refuse(source, "is not a Quibbet Clicker game file (it nests too deep)");
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into a refusal.
    const Json file = Json::parse(text, nullptr, false);
    if (file.is_discarded()) refuse(source, "is not a Quibbet Clicker game file (not JSON)");
    if (!file.is_object()) refuse(source, "is not a Quibbet Clicker game file (not a JSON object)");
    check_header(file, source);
    const Json& files = member(file, kFilesMember, source);
    if (!files.is_object()) refuse(source, "holds its \"files\" as something other than an object");
    check_names(files, text, source);
    GameFiles out;
    // Goes by the table, not by the file, so the result has the table's order and an entry for
    // every save. Filling gaps with fresh content means that an import replaces every save, rather
    // than mixing the imported game with leftovers of the current one.
    for (const SaveFile& row : save_files())
        for (const std::string& path : row.paths)
            out.emplace_back(path, files.contains(path) ? files[path].get<std::string>() : row.fresh);
    parse_pictures(file, text, source, out);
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
    // The save files go first: check_pictures parses the video map again and counts on its loader
    // having accepted it.
    for (const auto& file : files)
        if (!is_picture_entry(file.first)) check_with_loader(file.first, file.second, path);
    check_pictures(files, path);
    return files;
}

void write_game_files(const GameFiles& files, const std::string& source) {
    make_posts_folder(files, source);
    // Must stay ahead of the loop: these are the old contents, and after the first write they
    // could no longer be read back.
    const std::vector<std::optional<std::string>> before = files_now(files, source);
    for (size_t k = 0; k < files.size(); ++k) {
        try {
            write_file_atomic(files[k].first, files[k].second);
        } catch (const GameError& e) {
            // k is the number of files already replaced, and files[k], whose write failed, is not
            // among them. If the third file fails, k is 2 and files 1 and 0 are put back.
            put_back(files, before, k);
            throw GameError(source + ": could not be imported, " + e.what() + "; every file is as it was");
        }
    }
}

}  // namespace qc
