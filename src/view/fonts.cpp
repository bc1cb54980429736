#include "view/fonts.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sdl_session.h"
#include "platform/system.h"

namespace qc {

namespace {

// The font file's bytes, read once while the file stays the same: each size
// opened from memory instead of reading the file again, and every glyph
// loaded without a seek and a read in the file. Each version read lives as
// long as the program, as fonts opened from it may (it is a few dozen KB,
// and the game's own font never changes while it runs).
constexpr long long kFontFileLimit = 16LL << 20;
const std::string& font_bytes() {
    static std::vector<std::pair<FileStamp, std::unique_ptr<const std::string>>> read;
    const FileStamp file = file_stamp(kFontPath);
    for (const auto& [stamp, bytes] : read)
        if (file.size >= 0 && stamp == file) return *bytes;
    read.emplace_back(file, std::make_unique<const std::string>(read_file(kFontPath, kFontFileLimit)));
    return *read.back().second;
}

std::map<int, TTF_Font*> font_cache;

}  // namespace

TTF_Font* open_font(int size) {
    // Read by us rather than SDL_ttf: a FIFO there would block it for ever.
    check_regular_file(kFontPath);
    const std::string& bytes = font_bytes();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!f) throw GameError(std::string(kFontPath) + ": cannot be opened (" + TTF_GetError() + ")");
    return f;
}

TTF_Font* shared_font(int size) {
    auto it = font_cache.find(size);
    if (it != font_cache.end()) return it->second;
    TTF_Font* f = open_font(size);
    // The font's hinting bytecode costs more than it gives at these sizes.
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (font_cache.empty()) at_sdl_quit(close_shared_fonts);
    font_cache[size] = f;
    return f;
}

void close_shared_fonts() {
    for (auto& [size, f] : font_cache) TTF_CloseFont(f);
    font_cache.clear();
}

int size_of_shared_font(TTF_Font* font) {
    for (const auto& [size, f] : font_cache)
        if (f == font) return size;
    return 0;
}

}  // namespace qc
