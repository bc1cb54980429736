/*
 * Makes the picture for a posted video and decides what a view of it earns. Video splits the typed
 * text into words when built; make_img then blends the brand picture with an overlay, draws the
 * caption, picks a post id and writes the PNG as its last step, so an earlier failure throws a
 * GameError before any file is written. Algorithm scores a video in analyze_vid, which sets
 * sub_like_range; its algorithm method plays one view from the range in the record it is given,
 * updating that record and the shared Settings together.
 */
#include "algorithm.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "main.h"
#include "platform.h"
#include "settings.h"

namespace qc {

namespace {

constexpr const char* kFontPath = "fonts/porky_font.ttf";
constexpr const char* kOverlayPath = "images/trans_rect.png";

struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// Tests ASCII whitespace by hand, free of the locale, so no byte of a multi-byte UTF-8 character
// is taken for a space and split_words cannot cut inside one.
bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Decodes one UTF-8 character at `i` and moves past it; a broken sequence
// counts as one replacement character, so any byte string can be measured.
Uint32 next_code_point(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    Uint32 cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut off at the end
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = byte(i + static_cast<size_t>(k));
        if ((t & 0xC0) != 0x80) {
            // Stops on the offending byte instead of passing it, so it is decoded next: C3 41
            // gives one replacement character and then 'A'. k is at least 1, so i still advances
            // and the callers' loops end.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 = 233, which
        // is é.
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

SurfacePtr open_picture(const std::string& path) {
    SurfacePtr s(IMG_Load(path.c_str()));
    if (!s) throw GameError(path + ": cannot be read as a picture (" + IMG_GetError() + ")");
    return s;
}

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
    // Both working formats hold four bytes per pixel. Rows are stepped by each surface's own
    // pitch, which may be wider, and second must be at least as large as first.
    const int row_bytes = first->w * 4;
    for (int y = 0; y < first->h; ++y) {
        auto* a = static_cast<Uint8*>(first->pixels) + y * first->pitch;
        const auto* b = static_cast<const Uint8*>(second->pixels) + y * second->pitch;
        // Adding 2 before the shift rounds to nearest: 10 and 13 give 45 >> 2 = 11 for 10.75. The
        // largest sum, 1022, still gives 255, so the cast loses nothing.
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

SurfacePtr render_line(TTF_Font* font, std::string text, SDL_Color color) {
    // Should the renderer still refuse, draw what it accepts.
    while (!text.empty()) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), color)) return SurfacePtr(s);
        // Halves the text until a surface is made, stepping back so that no character is split.
        // Empty text ends the loop with null, on which draw_caption draws nothing.
        size_t keep = text.size() / 2;
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
        text.erase(keep);
    }
    return nullptr;
}

// The caption in the fill colour with a white outline, its line's top-left at (x, y).
void draw_caption(SDL_Surface* picture, TTF_Font* fill, TTF_Font* stroke, const std::string& text,
                  SDL_Color color, int x, int y) {
    if (text.empty()) return;  // nothing to draw, and the renderer makes no surface for ""
    const std::string shown = visible_part(fill, text, picture->w - x);
    SurfacePtr outline = render_line(stroke, shown, SDL_Color{255, 255, 255, 255});
    SurfacePtr body = render_line(fill, shown, color);
    if (!outline || !body) return;
    SDL_SetSurfaceBlendMode(body.get(), SDL_BLENDMODE_BLEND);
    // The outlined text is larger by kCaptionOutline on each side, so the fill goes in by that
    // much. Shifting the whole back by the same amount below puts the fill at (x, y).
    SDL_Rect inner{kCaptionOutline, kCaptionOutline, 0, 0};
    SDL_BlitSurface(body.get(), nullptr, outline.get(), &inner);
    SDL_SetSurfaceBlendMode(outline.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{x - kCaptionOutline, y - kCaptionOutline, 0, 0};
    SDL_BlitSurface(outline.get(), nullptr, picture, &at);
}

// An SDL stream that collects what is written into a string.
struct MemoryStream {
    std::string data;
    size_t pos = 0;

    static MemoryStream& of(SDL_RWops* ctx) { return *static_cast<MemoryStream*>(ctx->hidden.unknown.data1); }
    static Sint64 size(SDL_RWops* ctx) { return static_cast<Sint64>(of(ctx).data.size()); }
    static Sint64 seek(SDL_RWops* ctx, Sint64 offset, int whence) {
        MemoryStream& m = of(ctx);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(m.pos)
                                                                         : static_cast<Sint64>(m.data.size());
        // SDL_SetError returns -1, which is how an SDL stream reports a failed seek. Seeking past
        // the end is allowed; the next write fills the gap with zeros.
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m.pos = static_cast<size_t>(base + offset);
        return static_cast<Sint64>(m.pos);
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* ctx, const void* p, size_t size, size_t num) {
        MemoryStream& m = of(ctx);
        const size_t n = size * num;
        // Grows only when the write passes the end: at position 4 of 10 bytes, 8 more make 12.
        // Otherwise existing bytes are overwritten in place.
        if (m.data.size() < m.pos + n) m.data.resize(m.pos + n);
        std::memcpy(m.data.data() + m.pos, p, n);
        m.pos += n;
        return num;
    }
    static int close(SDL_RWops* ctx) {
        SDL_FreeRW(ctx);
        return 0;
    }
};

std::string encode_png(SDL_Surface* s, const std::string& path) {
    MemoryStream stream;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) throw GameError(path + ": cannot be saved (" + SDL_GetError() + ")");
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = &MemoryStream::size;
    rw->seek = &MemoryStream::seek;
    rw->read = &MemoryStream::read;
    rw->write = &MemoryStream::write;
    rw->close = &MemoryStream::close;
    rw->hidden.unknown.data1 = &stream;
    // The last argument lets SDL_image close the stream, so rw must not be used or freed
    // afterwards; the bytes stay in the local stream.
    if (IMG_SavePNG_RW(s, rw, 1) != 0) throw GameError(path + ": cannot be encoded as PNG (" + IMG_GetError() + ")");
    return std::move(stream.data);
}

}  // namespace

// Drops the first two bytes and lowers ASCII letters: "* Poopsi" becomes "poopsi". A label of two
// bytes or fewer gives an empty tag.
std::string brand_tag(const std::string& brand_label) {
    std::string tag = brand_label.size() > 2 ? brand_label.substr(2) : std::string();
    for (char& c : tag) c = lower(c);
    return tag;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_space(static_cast<unsigned char>(c))) {
            // A moved-from string has no promised content, hence the clear that follows. Runs of
            // spaces add no empty words, and punctuation stays: "LOL quibbet!" gives "lol" and
            // "quibbet!".
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += lower(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

int caption_ink_bottom(TTF_Font* fill_font, const std::string& text, int outline) {
    int lowest = INT_MAX;
    for (size_t i = 0; i < text.size();) {
        const Uint32 cp = next_code_point(text, i);
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(fill_font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
            lowest = std::min(lowest, miny);
    }
    if (lowest == INT_MAX) lowest = 0;  // no glyph: nothing is drawn anyway
    // miny is measured up from the baseline and is negative below it, so subtracting it adds the
    // descender: ascent 40, lowest -10 and outline 2 give 52.
    return TTF_FontAscent(fill_font) - lowest + outline;
}

int caption_x(int ink_bottom) {
    const int n = 250 - ink_bottom;
    // Halves rounding down, where plain division would round toward zero: an ink bottom of 100
    // gives 75, while 255 gives n = -5 and -(6 / 2) = -3, not -2.
    return n >= 0 ? n / 2 : -((1 - n) / 2);
}

// ---------------------------------------------------------------- Video

Video::Video(const std::string& brand_label, const std::string& typed_text)
    : brand(brand_tag(brand_label)), raw_text(typed_text), text(split_words(typed_text)) {}

void Video::make_img(const VideoMap* living) {
    const std::string brand_path = "images/" + brand + ".png";
    SurfacePtr brand_raw = open_picture(brand_path);
    SurfacePtr overlay_raw = open_picture(kOverlayPath);
    // Blending goes channel by channel, so both need the same channels: a
    // picture without alpha joins one with alpha as fully opaque.
    const bool alpha = has_alpha(brand_raw.get()) || has_alpha(overlay_raw.get());
    const Uint32 work_format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB888;
    SurfacePtr picture = to_video_size(brand_raw.get(), work_format, brand_path);
    SurfacePtr overlay = to_video_size(overlay_raw.get(), work_format, kOverlayPath);
    blend_quarter(picture.get(), overlay.get());

    // One font for the fill, one for the outline: switching the outline on a
    // single font throws away its glyph cache on every change.
    FontPtr fill(TTF_OpenFont(kFontPath, kCaptionFontPx));
    FontPtr stroke(TTF_OpenFont(kFontPath, kCaptionFontPx));
    if (!fill || !stroke) throw GameError(std::string(kFontPath) + ": cannot be opened (" + TTF_GetError() + ")");
    TTF_SetFontOutline(stroke.get(), kCaptionOutline);

    const int b = caption_ink_bottom(fill.get(), raw_text, kCaptionOutline);
    SDL_Color color{0, 0, 0, 255};
    color.r = static_cast<Uint8>(random().uniform(0, 255));
    color.g = static_cast<Uint8>(random().uniform(0, 255));
    color.b = static_cast<Uint8>(random().uniform(0, 255));
    draw_caption(picture.get(), fill.get(), stroke.get(), raw_text, color, caption_x(b), kCaptionY);

    // The whole id is drawn again while it is already a key in living; with a null map the first
    // id is taken. Ids are text, so leading zeros count.
    do {
        random_post_id.clear();
        for (int k = 0; k < 6; ++k) random_post_id += static_cast<char>('0' + random().uniform(0, 9));
    } while (living && std::any_of(living->begin(), living->end(),
                                   [&](const auto& entry) { return entry.first == random_post_id; }));
    // Despite its name this is the path of the picture file itself, and the errors below are
    // reported under it.
    save_dir = post_picture_path(random_post_id);

    SurfacePtr rgb;
    SDL_Surface* out = picture.get();
    if (!alpha) {
        rgb.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGB24, 0));
        if (!rgb) throw GameError(save_dir + ": cannot be converted (" + SDL_GetError() + ")");
        out = rgb.get();
    }
    write_file_atomic(save_dir, encode_png(out, save_dir));
}

// ---------------------------------------------------------------- Algorithm

Algorithm::Algorithm(Main* m) : settings(&m->stgs) {}
Algorithm::Algorithm(Settings* s) : settings(s) {}

void Algorithm::analyze_vid(const Video& v, const std::vector<std::string>& keywords) {
    video = v;
    keyword_list = keywords;
    video_points = 0;
    // A word typed twice scores twice. The match is exact and the text is already lowercase, so a
    // keyword with ASCII capitals never matches.
    for (const std::string& word : video.text)
        if (std::find(keyword_list.begin(), keyword_list.end(), word) != keyword_list.end()) ++video_points;
    video_points += settings->level * 2;
    // A score past 25 falls back to 12 rather than stopping at 25: two keywords at level 12 give
    // 26, which becomes 12.
    if (video_points > 25) video_points = 12;
    const long long p = video_points;
    // Both ranges include p, and algorithm tests likes first: in a record with the range for p =
    // 5, draws 0 to 5 earn a like, 6 to 10 a subscriber and larger ones neither.
    sub_like_range = {0, p, p, 2 * p};
}

void Algorithm::algorithm(VideoRecord& record) {
    const auto [lo1, hi1, lo2, hi2] = record.range;
    const long long u = random().uniform(0, 25);
    if (lo1 <= u && u <= hi1) {
        record.new_likes += 1;
        settings->get_like_view(1);
    } else if (lo2 <= u && u <= hi2) {
        settings->get_like_view(2);
        record.new_subscribers += 1;
    }
    // Reached on every call, so a like or subscriber comes on top of the view. The record's count
    // and the total in settings must rise together, before update_like_sub runs.
    record.views += 1;
    settings->views += 1;
    settings->get_like_view(0);
    settings->update_like_sub();
}

}  // namespace qc
