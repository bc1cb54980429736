#include "view/video_picture.h"

#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sdl_session.h"
#include "platform/system.h"
#include "platform/utf8.h"
#include "view/box_gui.h"

namespace qc {

namespace {

const std::string kOverlayPath = picture_path("trans_rect");

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

bool has_alpha(SDL_Surface* s) { return SDL_ISPIXELFORMAT_ALPHA(s->format->format) || SDL_HasColorKey(s); }

// Converts to the working format and scales to the video size with a smooth filter.
SurfacePtr to_video_size(SDL_Surface* s, Uint32 format, const std::string& path) {
    SurfacePtr converted(SDL_ConvertSurfaceFormat(s, format, 0));
    if (!converted) throw GameError(path + ": cannot be converted (" + SDL_GetError() + ")");
    if (converted->w == kVideoPictureSize && converted->h == kVideoPictureSize) return converted;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, kVideoPictureSize, kVideoPictureSize, 32, format));
    if (!out || SDL_SoftStretchLinear(converted.get(), nullptr, out.get(), nullptr) != 0)
        throw GameError(path + ": cannot be scaled (" + SDL_GetError() + ")");
    return out;
}

// first = 0.75 * first + 0.25 * second, every byte of the pixel (alpha too),
// rounded to the nearest value. Both surfaces share one 32-bit format.
void blend_quarter(SDL_Surface* first, const SDL_Surface* second) {
    const int row_bytes = first->w * 4;
    for (int y = 0; y < first->h; ++y) {
        auto* a = static_cast<Uint8*>(first->pixels) + y * first->pitch;
        const auto* b = static_cast<const Uint8*>(second->pixels) + y * second->pitch;
        for (int k = 0; k < row_bytes; ++k) a[k] = static_cast<Uint8>((3 * a[k] + b[k] + 2) >> 2);
    }
}

// The start of `text` that can reach into a picture `room` pixels wide, plus a
// few characters so the cut falls outside the picture. A text far wider than
// the picture is never handed whole to the renderer (it refuses such surfaces).
std::string visible_part(TTF_Font* font, const std::string& text, int room) {
    long long width = 0;
    const long long limit = static_cast<long long>(room) + 2LL * kCaptionFontPx;
    size_t i = 0;
    while (i < text.size() && width <= limit) {
        const Uint32 cp = next_code_point(text, i);
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
            width += std::max(advance, maxx);
    }
    return text.substr(0, i);
}

// The caption in the fill colour with a white outline, its line's top-left at (x, y).
void draw_caption(SDL_Surface* picture, TTF_Font* fill, TTF_Font* stroke, const std::string& text,
                  SDL_Color color, int x, int y) {
    if (text.empty()) return;  // nothing to draw, and the renderer makes no surface for ""
    const std::string shown = visible_part(fill, text, picture->w - x);
    SurfacePtr outline = render_text(stroke, shown, SDL_Color{255, 255, 255, 255});
    SurfacePtr body = render_text(fill, shown, color);
    if (!outline || !body) return;
    SDL_SetSurfaceBlendMode(body.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect inner{kCaptionOutline, kCaptionOutline, 0, 0};
    SDL_BlitSurface(body.get(), nullptr, outline.get(), &inner);
    SDL_SetSurfaceBlendMode(outline.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{x - kCaptionOutline, y - kCaptionOutline, 0, 0};
    SDL_BlitSurface(outline.get(), nullptr, picture, &at);
}

void put_u32(std::string& out, uLong v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, data.size());
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
    put_u32(out, crc32(crc32(0L, Z_NULL, 0), typed, static_cast<uInt>(out.size() - start)));
}

// A PNG of 8-bit RGB (3 bytes a pixel) or RGBA (4 bytes) rows. The general
// encoder tries every row filter at full compression, which made a post take
// most of a tenth of a second; one filter with fast compression keeps the file
// small at a fraction of that.
std::string encode_png(const SDL_Surface* s, int channels, const std::string& path) {
    const size_t row = static_cast<size_t>(s->w) * static_cast<size_t>(channels);
    std::string raw;
    raw.resize((row + 1) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* src = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        const auto* above = y > 0 ? src - s->pitch : nullptr;
        auto* dst = reinterpret_cast<Uint8*>(raw.data()) + static_cast<size_t>(y) * (row + 1);
        dst[0] = 2;  // Up: each byte minus the byte above it
        for (size_t k = 0; k < row; ++k) dst[1 + k] = static_cast<Uint8>(src[k] - (above ? above[k] : 0));
    }
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) throw GameError(path + ": cannot be encoded as PNG");
    std::string packed(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const int done = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END) throw GameError(path + ": cannot be encoded as PNG");

    std::string header;
    put_u32(header, static_cast<uLong>(s->w));
    put_u32(header, static_cast<uLong>(s->h));
    header += static_cast<char>(8);                      // bits a channel
    header += static_cast<char>(channels == 4 ? 6 : 2);  // RGBA or RGB
    header.append(3, '\0');                              // deflate, standard filters, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return png;
}

// The blended brand picture and overlay, kept per brand while neither file
// changes: they are the same for every post, and reading and scaling them
// cost more than the rest of the picture.
struct BlendedBase {
    std::string brand_path;  // absolute: another game folder is another picture
    FileStamp brand, overlay;
    bool alpha = false;
    SurfacePtr picture;
};

std::vector<BlendedBase>& blended_bases() {
    static std::vector<BlendedBase> bases;
    return bases;
}

}  // namespace

int caption_ink_bottom(TTF_Font* fill_font, const std::string& text, int outline) {
    int lowest = INT_MAX;
    for (size_t i = 0; i < text.size();) {
        const Uint32 cp = next_code_point(text, i);
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(fill_font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
            lowest = std::min(lowest, miny);
    }
    if (lowest == INT_MAX) lowest = 0;  // no glyph: nothing is drawn anyway
    return TTF_FontAscent(fill_font) - lowest + outline;
}

int caption_x(int ink_bottom) {
    const int n = 250 - ink_bottom;
    return n >= 0 ? n / 2 : -((1 - n) / 2);
}

namespace {

// Steps 1 to 3 of a picture: the brand picture and the overlay, each scaled to
// the video size, blended a quarter towards the overlay.
SurfacePtr blended_base(const std::string& brand_path, bool& alpha) {
    const FileStamp brand_stamp = file_stamp(brand_path), overlay_stamp = file_stamp(kOverlayPath);
    std::error_code ec;
    const std::string key = std::filesystem::absolute(brand_path, ec).string();
    auto& bases = blended_bases();
    for (const BlendedBase& base : bases) {
        if (ec || base.brand_path != key || base.brand != brand_stamp || base.overlay != overlay_stamp ||
            brand_stamp.size < 0 || overlay_stamp.size < 0)
            continue;
        alpha = base.alpha;
        SurfacePtr copy(SDL_DuplicateSurface(base.picture.get()));
        if (!copy) throw GameError(brand_path + ": no memory for the picture (" + SDL_GetError() + ")");
        return copy;
    }

    SurfacePtr brand_raw = load_picture(brand_path);
    SurfacePtr overlay_raw = load_picture(kOverlayPath);
    // Blending goes channel by channel, so both need the same channels: a
    // picture without alpha joins one with alpha as fully opaque.
    alpha = has_alpha(brand_raw.get()) || has_alpha(overlay_raw.get());
    const Uint32 work_format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB888;
    SurfacePtr picture = to_video_size(brand_raw.get(), work_format, brand_path);
    SurfacePtr overlay = to_video_size(overlay_raw.get(), work_format, kOverlayPath);
    blend_quarter(picture.get(), overlay.get());

    SurfacePtr kept(SDL_DuplicateSurface(picture.get()));
    std::erase_if(bases, [&](const BlendedBase& b) { return b.brand_path == key; });
    if (kept) {
        // The kept pictures go with the other caches before SDL quits.
        if (bases.empty()) at_sdl_quit([] { blended_bases().clear(); });
        bases.push_back({key, brand_stamp, overlay_stamp, alpha, std::move(kept)});
    }
    return picture;
}

}  // namespace

void make_img(Video& video, const VideoMap* living) {
    bool alpha = false;
    SurfacePtr picture = blended_base(picture_path(video.brand), alpha);

    // One font for the fill, one for the outline: switching the outline on a
    // single font throws away its glyph cache on every change.
    FontPtr fill(open_font(kCaptionFontPx));
    FontPtr stroke(open_font(kCaptionFontPx));
    TTF_SetFontOutline(stroke.get(), kCaptionOutline);

    const int b = caption_ink_bottom(fill.get(), video.raw_text, kCaptionOutline);
    SDL_Color color{0, 0, 0, 255};
    color.r = static_cast<Uint8>(random().uniform(0, 255));
    color.g = static_cast<Uint8>(random().uniform(0, 255));
    color.b = static_cast<Uint8>(random().uniform(0, 255));
    draw_caption(picture.get(), fill.get(), stroke.get(), video.raw_text, color, caption_x(b), kCaptionY);

    do {
        video.random_post_id.clear();
        for (int k = 0; k < 6; ++k) video.random_post_id += static_cast<char>('0' + random().uniform(0, 9));
    } while (living && std::any_of(living->begin(), living->end(),
                                   [&](const auto& entry) { return entry.first == video.random_post_id; }));
    video.save_dir = post_picture_path(video.random_post_id);

    SurfacePtr rgb;
    SDL_Surface* out = picture.get();
    if (!alpha) {
        rgb.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGB24, 0));
        if (!rgb) throw GameError(video.save_dir + ": cannot be converted (" + SDL_GetError() + ")");
        out = rgb.get();
    }
    const std::string png = encode_png(out, alpha ? 4 : 3, video.save_dir);
    // Opened at each post: images/posts swapped for a link since the start is refused.
    try {
        write_file_atomic(OwnFolder(kPostsFolder), video.random_post_id + ".png", png);
    } catch (const GameError& e) {
        // The picture's own name first: the player looks for that file. A
        // failed write names it already; a refused folder names only itself.
        if (std::string_view(e.what()).starts_with(video.save_dir + ":")) throw;
        throw GameError(video.save_dir + ": cannot be saved: " + e.what());
    }
}

}  // namespace qc
