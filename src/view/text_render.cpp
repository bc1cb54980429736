#include "view/text_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "form/text.h"
#include "view/fonts.h"
#include "view/sharp_versions.h"

namespace qc {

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

// The text again for a window at `scale`, in the font at the scaled size, or
// a size smaller where that is larger than `shown` (the picture's 1x size) at
// that scale, rounded down: the least its rectangle maps to on the output.
// The version then lies where the text lay at 1x, so a clip or a pane that
// kept clear of the text at 1x cuts no glyph of it at any scale.
SurfacePtr render_scaled(int size, double scale, SDL_Point shown, const std::string& text, SDL_Color fg,
                         const SDL_Color* bg, bool tabular) {
    // Slack for a product that is whole in exact arithmetic.
    constexpr double kWhole = 1e-9;
    const int most_w = static_cast<int>(std::floor(shown.x * scale + kWhole));
    const int most_h = static_cast<int>(std::floor(shown.y * scale + kWhole));
    int scaled = std::max(1, static_cast<int>(std::lround(size * scale)));
    // Measured before it is drawn: a measure costs less than a picture.
    while (scaled > 1) {
        TTF_Font* font = shared_font(scaled);
        if (TTF_FontHeight(font) <= most_h && text_width(font, text, tabular) <= most_w) break;
        --scaled;
    }
    for (;; --scaled) {
        SurfacePtr s = render_text_once(shared_font(scaled), text, fg, bg, tabular);
        if (!s || scaled == 1 || (s->w <= most_w && s->h <= most_h)) return s;
    }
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

SurfacePtr render_text(TTF_Font* font, std::string text, SDL_Color fg, const SDL_Color* bg, bool tabular) {
    SurfacePtr s = render_text_once(font, text, fg, bg, tabular);
    // Drawn on a scaled window, the same text in the font at the scaled size.
    if (const int size = size_of_shared_font(font); s && size > 0) {
        const std::optional<SDL_Color> back = bg ? std::optional<SDL_Color>(*bg) : std::nullopt;
        const SDL_Point shown{s->w, s->h};
        note_sharp_maker(
            s.get(),
            [size, shown, text = std::move(text), fg, back, tabular](double scale, int, int) {
                return render_scaled(size, scale, shown, text, fg, back ? &*back : nullptr, tabular);
            },
            SharpFit::Within);
    }
    return s;
}

}  // namespace qc
