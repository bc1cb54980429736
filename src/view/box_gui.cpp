#include "view/box_gui.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>
#include <utility>

#include "platform/paths.h"
#include "view/frame_output.h"

namespace qc {

namespace {

SDL_Color sdl_color(const Color& c) {
    return SDL_Color{static_cast<Uint8>(c[0]), static_cast<Uint8>(c[1]), static_cast<Uint8>(c[2]), 255};
}

}  // namespace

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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

SurfacePtr render_run(TTF_Font* font, const std::string& text, SDL_Color fg, const SDL_Color* bg) {
    return SurfacePtr(bg ? TTF_RenderUTF8_Shaded(font, text.c_str(), fg, *bg)
                         : TTF_RenderUTF8_Blended(font, text.c_str(), fg));
}

// The text in runs: each digit alone, centred in a cell of the widest digit's
// advance, the rest as SDL_ttf lays it out.
struct Run {
    std::string text;
    int x;  // where it is drawn
    int w;  // its width as SDL_ttf measures it
    bool digit;
};

struct Layout {
    std::vector<Run> runs;
    int left = 0, right = 0;  // what the runs cover, cells and glyphs alike
};

int digit_cell(TTF_Font* font) {
    int cell = 0;
    for (Uint16 d = '0'; d <= '9'; ++d) {
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics(font, d, &minx, &maxx, &miny, &maxy, &advance) == 0) cell = std::max(cell, advance);
    }
    return cell;
}

Layout tabular_layout(TTF_Font* font, const std::string& text) {
    const int cell = digit_cell(font);
    Layout out;
    int x = 0;
    for (size_t k = 0; k < text.size();) {
        size_t end = k + 1;
        const bool digit = is_digit(text[k]);
        if (!digit)
            while (end < text.size() && !is_digit(text[end])) ++end;
        Run run{text.substr(k, end - k), x, 0, digit};
        int h = 0;
        TTF_SizeUTF8(font, run.text.c_str(), &run.w, &h);
        if (digit) run.x += (cell - run.w) / 2;
        out.left = std::min(out.left, run.x);
        out.right = std::max(out.right, run.x + run.w);
        x += digit ? cell : run.w;
        out.runs.push_back(std::move(run));
        k = end;
    }
    out.right = std::max(out.right, x);
    return out;
}

bool tabular_form(const std::string& text, bool tabular) {
    return tabular && std::any_of(text.begin(), text.end(), is_digit) && text.size() < 400;
}

// A run's picture and where it stands.
struct DrawnRun {
    SurfacePtr s;
    int x;
};

// The pictures of a layout's runs, widening [left, right) to hold every run
// as drawn, even one wider than measured; false when a run with ink in it
// could not be drawn.
bool draw_runs(TTF_Font* font, const Layout& layout, SDL_Color fg, const SDL_Color* bg, std::vector<DrawnRun>& runs,
               int& left, int& right) {
    for (const Run& run : layout.runs) {
        if (!run.digit && run.text == " ") continue;  // SDL_ttf gives no picture of a lone space
        SurfacePtr s = render_run(font, run.text, fg, bg);
        if (!s) {
            if (run.text.find_first_not_of(' ') != std::string::npos) return false;
            continue;
        }
        left = std::min(left, run.x);
        right = std::max(right, run.x + s->w);
        runs.push_back({std::move(s), run.x});
    }
    return true;
}

// Lays a run's picture into `out` (whose first column is `left`), keeping
// the stronger ink where runs overlap.
void lay_run(SDL_Surface* out, const DrawnRun& r, int left, bool indexed) {
    for (int row = 0; row < std::min(r.s->h, out->h); ++row) {
        const Uint8* src = static_cast<const Uint8*>(r.s->pixels) + row * r.s->pitch;
        Uint8* dst = static_cast<Uint8*>(out->pixels) + row * out->pitch;
        for (int col = 0; col < r.s->w; ++col) {
            const int ox = r.x - left + col;
            if (indexed) {
                dst[ox] = std::max(dst[ox], src[col]);
            } else {
                Uint32 sp, dp;
                std::memcpy(&sp, src + 4 * col, 4);
                std::memcpy(&dp, dst + 4 * ox, 4);
                if ((sp >> 24) > (dp >> 24)) std::memcpy(dst + 4 * ox, &sp, 4);
            }
        }
    }
}

SurfacePtr render_tabular(TTF_Font* font, const std::string& text, SDL_Color fg, const SDL_Color* bg) {
    const Layout layout = tabular_layout(font, text);
    std::vector<DrawnRun> runs;
    int left = layout.left, right = layout.right;
    if (!draw_runs(font, layout, fg, bg, runs, left, right) || runs.empty()) return nullptr;
    SDL_Surface* first = runs.front().s.get();
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, right - left, first->h, first->format->BitsPerPixel,
                                                  first->format->format));
    if (!out) return nullptr;
    if (first->format->palette) SDL_SetSurfacePalette(out.get(), first->format->palette);
    const bool indexed = first->format->BytesPerPixel == 1;
    // Empty: the background index (shaded) or the text colour at no coverage (blended).
    SDL_FillRect(out.get(), nullptr, indexed ? 0 : (Uint32(fg.r) << 16 | Uint32(fg.g) << 8 | fg.b));
    for (const DrawnRun& r : runs) lay_run(out.get(), r, left, indexed);
    return out;
}

}  // namespace

int text_width(TTF_Font* font, const std::string& text, bool tabular) {
    if (text.empty()) return 0;
    if (tabular_form(text, tabular)) {
        const Layout layout = tabular_layout(font, text);
        return layout.right - layout.left;
    }
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

namespace {

SurfacePtr render_text_once(TTF_Font* font, std::string text, SDL_Color fg, const SDL_Color* bg, bool tabular) {
    if (tabular_form(text, tabular))
        if (SurfacePtr s = render_tabular(font, text, fg, bg)) return s;
    // SDL_ttf cannot make a surface wider than it allows; then the text is shown
    // as far as it fits (the text itself is kept whole by its owner).
    while (!text.empty()) {
        SDL_Surface* s = bg ? TTF_RenderUTF8_Shaded(font, text.c_str(), fg, *bg)
                            : TTF_RenderUTF8_Blended(font, text.c_str(), fg);
        if (s) return SurfacePtr(s);
        const size_t keep = text.size() / 2;
        while (text.size() > keep) drop_last_character(text);
    }
    return nullptr;
}

int size_of_shared_font(TTF_Font* font);

}  // namespace

SurfacePtr render_text(TTF_Font* font, std::string text, SDL_Color fg, const SDL_Color* bg, bool tabular) {
    SurfacePtr s = render_text_once(font, text, fg, bg, tabular);
    // Drawn on a scaled window, the same text in the font at the scaled size.
    if (const int size = size_of_shared_font(font); s && size > 0) {
        const std::optional<SDL_Color> back = bg ? std::optional<SDL_Color>(*bg) : std::nullopt;
        note_sharp_maker(s.get(), [size, text = std::move(text), fg, back, tabular](double scale, int, int) {
            const int scaled = std::max(1, static_cast<int>(std::lround(size * scale)));
            return render_text_once(shared_font(scaled), text, fg, back ? &*back : nullptr, tabular);
        });
    }
    return s;
}

bool rect_contains(const SDL_Rect& r, SDL_Point p) {
    return r.w > 0 && r.h > 0 && p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

Box::Box(Canvas* m, int w, int h, int x, int y) : surface(m->surface), width(w), height(h), rect{x, y, w, h} {}

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Canvas* m, std::string text, const TextStyle& style)
    : Box(m, style.w, style.h, style.x, style.y),
      msg(std::move(text)),
      button_color(style.background.value_or(kBlack)),
      text_color(style.color),
      transparent(!style.background),
      align(style.align) {
    font_size_ = style.font_size;
    font = shared_font(font_size_);
    prep_msg(msg);
}

namespace {
// Below this a shrunk text would no longer read.
constexpr int kSmallestFontSize = 6;
}  // namespace

SurfacePtr TextBox::render(const std::string& text) {
    const SDL_Color bg = sdl_color(button_color);
    drawn_font_ = font;
    SurfacePtr s = render_text(font, text, sdl_color(text_color), transparent ? nullptr : &bg, tabular);
    // Too wide for its place: the largest smaller size that fits, estimated
    // from the width and stepped down from there.
    for (int size = font_size_; room > 0 && s && s->w > room && size > kSmallestFontSize;) {
        size = std::max(kSmallestFontSize, std::min(size - 1, size * room / s->w));
        TTF_Font* smaller = nullptr;
        try {
            smaller = shared_font(size);
        } catch (const GameError&) {
            break;  // the font file is gone since the start: the text as it is
        }
        SurfacePtr fitted = render_text(smaller, text, sdl_color(text_color), transparent ? nullptr : &bg, tabular);
        if (!fitted) break;
        drawn_font_ = smaller;
        s = std::move(fitted);
    }
    return s;
}

int TextBox::natural_width(const std::string& text) const {
    if (measured_width_ < 0 || text != measured_text_ || tabular != measured_tabular_ || font != measured_font_) {
        measured_width_ = text_width(font, text, tabular);
        measured_text_ = text;
        measured_tabular_ = tabular;
        measured_font_ = font;
    }
    return measured_width_;
}

void TextBox::set_tabular(bool on) {
    tabular = on;
    rendered_ = false;
    prep_msg(std::string(rendered_text_));
}

void TextBox::prep_msg(const std::string& text) {
    // A new room matters only to a text drawn smaller, or one that no longer fits.
    const bool refit = room != rendered_room_ &&
                       (drawn_font_ != font || (room > 0 && msg_image && msg_image->w > room));
    if (!rendered_ || text != rendered_text_ || text_color != rendered_fg_ ||
        (!transparent && button_color != rendered_bg_) || refit) {
        msg_image = render(text);
        rendered_text_ = text;
        rendered_fg_ = text_color;
        rendered_bg_ = button_color;
        rendered_room_ = room;
        rendered_ = true;
    }
    const int w = msg_image ? msg_image->w : 0;
    const int h = msg_image ? msg_image->h : TTF_FontHeight(drawn_font_);
    // A text drawn smaller stands on the line its own size would.
    const int drop = TTF_FontAscent(font) - TTF_FontAscent(drawn_font_);
    if (align == Align::Left) {
        msg_image_rect = {rect.x, rect.y + drop, w, h};
    } else if (align == Align::Right) {
        msg_image_rect = {rect.x + rect.w - w, rect.y + drop, w, h};
    } else {
        const int cx = rect.x + rect.w / 2;
        const int cy = rect.y + rect.h / 2;
        msg_image_rect = {cx - w / 2, cy - h / 2, w, h};
    }
}

void TextBox::draw_box() {
    if (rect.w > 0 && rect.h > 0) fill_rect(surface, &rect, button_color);
    if (msg_image) blit(msg_image.get(), nullptr, surface, msg_image_rect);
}

// ---------------------------------------------------------------- ImageBox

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
std::map<int, TTF_Font*> font_cache;

}  // namespace

namespace {

int size_of_shared_font(TTF_Font* font) {
    for (const auto& [size, f] : font_cache)
        if (f == font) return size;
    return 0;
}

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
        return smooth_scaled(raw.get(), w, h);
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
    picture_cache.clear();
}

ImageBox::ImageBox(Canvas* m, std::string path, SDL_Rect area)
    : Box(m, area.w, area.h, area.x, area.y), x(area.x), y(area.y), image_str(std::move(path)) {
    reload_img();
}

void ImageBox::reload_img() {
    // The file is checked every time; it is decoded again only when it
    // changed, and not before the picture is first drawn.
    if (image) {
        image = shared_picture(image_str, width, height, surface ? surface->format : nullptr);
        return;
    }
    image = held_picture(image_str, width, height);
    if (!image) check_picture_file(image_str);
}

SDL_Surface* ImageBox::picture() {
    if (!image) image = shared_picture(image_str, width, height, surface ? surface->format : nullptr);
    return image.get();
}

void ImageBox::draw_image() {
    blit(picture(), nullptr, surface, {x, y, width, height});
}

}  // namespace qc
