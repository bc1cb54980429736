#include "view/pictures.h"

#include <SDL_image.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/system.h"
#include "view/scaling.h"
#include "view/sharp_versions.h"

namespace qc {

namespace {

bool fully_opaque(SDL_Surface* argb) {
    for (int row = 0; row < argb->h; ++row) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; ++col)
            if ((px[col] >> 24) != 0xFF) return false;
    }
    return true;
}

// The size a PNG's header gives. Refuses a file that is not a PNG or whose
// size is past the bound, before the decoder makes room for its pixels.
SDL_Point checked_picture_size(const std::string& bytes, const std::string& path) {
    // The signature, then the header chunk, which must come first: its length
    // (13), "IHDR", the width and the height as 4-byte big-endian numbers.
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        throw GameError(path + ": is not a PNG picture (every picture of the game is one)");
    const auto number_at = [&](size_t at) {
        unsigned long long n = 0;
        for (size_t k = 0; k < 4; ++k) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
        return n;
    };
    const unsigned long long width = number_at(16), height = number_at(20);
    if (width * height > static_cast<unsigned long long>(kPicturePixelLimit))
        throw GameError(path + ": is a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, more than the game decodes (at most " +
                        std::to_string(kPicturePixelLimit / 1'000'000) + " megapixels)");
    return {static_cast<int>(width), static_cast<int>(height)};
}

SurfacePtr decode_picture(const std::string& bytes, const std::string& path) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr s(rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr);
    if (!s) throw GameError(path + ": cannot be read as a picture (" + IMG_GetError() + ")");
    return s;
}

}  // namespace

// The signature and the header chunk: all checked_picture_size reads.
constexpr size_t kPictureHeaderBytes = 24;

void check_picture_file(const std::string& path) {
    checked_picture_size(read_file_head(path, kPictureHeaderBytes, kPictureFileLimit), path);
}

SurfacePtr load_picture(const std::string& path) {
    // Read here rather than by SDL_image: only a regular file of bounded size
    // is decoded, and a FIFO in its place cannot block the game.
    const std::string bytes = read_file(path, kPictureFileLimit);
    checked_picture_size(bytes, path);
    return decode_picture(bytes, path);
}

namespace {

SurfacePtr as_argb(SDL_Surface* picture, const std::string& path) {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) throw GameError(path + ": cannot be converted (" + SDL_GetError() + ")");
    return argb;
}

// The decoded picture at w x h, nearest neighbour. A large picture is scaled
// from its decoded pixels as they are: a converted copy first would double
// what it takes in memory.
SurfacePtr sized_to(SurfacePtr raw, int w, int h, const std::string& path) {
    if (raw->w == w && raw->h == h) return raw;
    if (raw->format->palette || SDL_HasColorKey(raw.get())) raw = as_argb(raw.get(), path);
    SurfacePtr sized(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sized) throw GameError(path + ": cannot be scaled (" + SDL_GetError() + ")");
    SDL_SetSurfaceBlendMode(raw.get(), SDL_BLENDMODE_NONE);
    if (w > 0 && h > 0) {
        SDL_Rect dst{0, 0, w, h};
        SDL_BlitScaled(raw.get(), nullptr, sized.get(), &dst);
    }
    return sized;
}

}  // namespace

SurfacePtr load_scaled_picture(const std::string& path, int w, int h, const SDL_PixelFormat* screen_format) {
    SurfacePtr raw = load_picture(path);
    // Large fresh buffers are costly to fault in: a picture drawn for its box
    // (the usual case) goes straight to its final format in one conversion.
    const bool has_alpha = raw->format->Amask != 0 || raw->format->palette != nullptr;
    const SurfacePtr sized = sized_to(std::move(raw), w, h, path);
    SurfacePtr argb = has_alpha ? as_argb(sized.get(), path) : nullptr;
    // A picture without any transparency is copied, not blended: much cheaper to draw.
    if ((!argb || fully_opaque(argb.get())) && screen_format) {
        SurfacePtr fast(SDL_ConvertSurface(sized.get(), screen_format, 0));
        if (!fast) throw GameError(path + ": cannot be converted (" + SDL_GetError() + ")");
        SDL_SetSurfaceBlendMode(fast.get(), SDL_BLENDMODE_NONE);
        return fast;
    }
    if (!argb) argb = as_argb(sized.get(), path);
    SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_BLEND);
    return argb;
}

namespace {

struct CachedPicture {
    FileStamp file;
    std::weak_ptr<SDL_Surface> surface;
};
std::map<std::tuple<std::string, int, int>, CachedPicture> picture_cache;

// Our pictures are rasterised at two and four times their size too, beside
// the 1x file (NAME@2x.png, NAME@4x.png); a scaled window takes the smallest
// raster at least as large as it shows (a large picture put in place of ours
// is that itself), the video pictures their own file.
constexpr const char* kLargerRasters[] = {"@2x.png", "@4x.png"};

SurfacePtr sharp_picture(const std::string& path, int w, int h) {
    try {
        std::vector<std::string> candidates{path};
        if (const size_t dot = path.rfind(".png"); dot != std::string::npos)
            for (const char* suffix : kLargerRasters) candidates.push_back(path.substr(0, dot) + suffix);
        // Headers first: only the raster drawn from is decoded.
        std::string chosen;
        std::string chosen_path;
        for (const std::string& candidate : candidates) {
            std::error_code ec;
            if (candidate != path && !std::filesystem::is_regular_file(candidate, ec)) continue;
            std::string bytes = read_file(candidate, kPictureFileLimit);
            const SDL_Point size = checked_picture_size(bytes, candidate);
            chosen = std::move(bytes);
            chosen_path = candidate;
            if (size.x >= w && size.y >= h) break;
        }
        SurfacePtr raw = decode_picture(chosen, chosen_path);
        chosen = std::string();  // the file's bytes go before the scaled copy is made
        // Kept at the size shown, never at the raster's.
        return smooth_scaled(std::move(raw), w, h);
    } catch (const GameError&) {
        return nullptr;  // drawn from the 1x picture instead
    }
}

}  // namespace

std::shared_ptr<SDL_Surface> held_picture(const std::string& path, int w, int h) {
    const auto it = picture_cache.find({path, w, h});
    if (it == picture_cache.end()) return nullptr;
    const FileStamp file = file_stamp(path);
    return file.size >= 0 && it->second.file == file ? it->second.surface.lock() : nullptr;
}

std::shared_ptr<SDL_Surface> shared_picture(const std::string& path, int w, int h,
                                            const SDL_PixelFormat* screen_format) {
    const FileStamp file = file_stamp(path);
    // Forgotten when SDL ends, as the shared fonts are: a later start reads its pictures afresh.
    if (picture_cache.empty()) at_sdl_quit([] { picture_cache.clear(); });
    CachedPicture& entry = picture_cache[{path, w, h}];
    if (file.size >= 0 && entry.file == file)
        if (auto alive = entry.surface.lock()) return alive;
    std::shared_ptr<SDL_Surface> fresh(load_scaled_picture(path, w, h, screen_format).release(), SDL_FreeSurface);
    // Shown at most at its box's size (a window below 1x), the picture in hand
    // is large enough: no file is read and decoded again for it.
    note_sharp_maker(fresh.get(), [path, held = std::weak_ptr<SDL_Surface>(fresh)](double, int sw, int sh) {
        if (auto picture = held.lock(); picture && sw <= picture->w && sh <= picture->h)
            return smooth_scaled(picture.get(), sw, sh);
        return sharp_picture(path, sw, sh);
    });
    entry = {file, fresh};
    return fresh;
}

}  // namespace qc
