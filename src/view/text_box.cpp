#include "view/text_box.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"
#include "view/blits.h"
#include "view/fonts.h"
#include "view/text_render.h"

namespace qc {

namespace {

SDL_Color sdl_color(const Color& c) {
    return SDL_Color{static_cast<Uint8>(c[0]), static_cast<Uint8>(c[1]), static_cast<Uint8>(c[2]), 255};
}

// Below this a shrunk text would no longer read.
constexpr int kSmallestFontSize = 6;
// Kept free after the end of a text that shows its end: the caret's place.
constexpr int kCaretRoom = 4;

// Where the UTF-8 character ending at `end` begins (never inside one).
size_t start_of_character_before(const std::string& s, size_t end) {
    size_t at = end;
    do --at;
    while (at > 0 && end - at < 4 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
    return at;
}

std::vector<const TextBox*>& live_text_boxes() {
    static std::vector<const TextBox*> boxes;
    return boxes;
}

}  // namespace

std::string text_boxes_state() {
    std::string out;
    for (const TextBox* box : live_text_boxes()) box->describe(out);
    return out;
}

TextBox::~TextBox() { std::erase(live_text_boxes(), this); }

void TextBox::describe(std::string& out) const {
    out += rendered_text_;
    for (int n : {text_color[0], text_color[1], text_color[2], button_color[0], button_color[1], button_color[2], room,
                  rect.x, rect.y, rect.w, rect.h, msg_image_rect.x, msg_image_rect.y}) {
        out += ' ';
        out += std::to_string(n);
    }
    out += '\n';
}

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
    live_text_boxes().push_back(this);
}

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

const std::string& TextBox::end_shown(const std::string& text) {
    if (!shows_end || rect.w <= 0) return text;
    if (text == end_from_) return end_of_text_;
    const int fill = rect.w - kCaretRoom;
    end_from_ = text;
    end_of_text_ = text;
    if (natural_width(text) <= fill) return end_of_text_;
    // From the end back, a character at a time, until the box is full; no
    // more characters than the box has pixels, whatever they are.
    size_t from = text.size();
    for (int taken = 0; from > 0 && taken < rect.w; ++taken) {
        from = start_of_character_before(text, from);
        if (text_width(font, text.substr(from), tabular) >= fill) break;
    }
    end_of_text_ = text.substr(from);
    return end_of_text_;
}

void TextBox::prep_msg(const std::string& full_text) {
    const std::string& text = end_shown(full_text);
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
    place_image();
}

void TextBox::place_image() {
    const int w = msg_image ? msg_image->w : 0;
    const int h = msg_image ? msg_image->h : TTF_FontHeight(drawn_font_);
    // A text drawn smaller stands on the line its own size would.
    const int drop = TTF_FontAscent(font) - TTF_FontAscent(drawn_font_);
    if (align == Align::Left) {
        // A text that shows its end and outgrew the box ends before the caret's room.
        const int x = shows_end && w > rect.w - kCaretRoom ? rect.x + rect.w - kCaretRoom - w : rect.x;
        msg_image_rect = {x, rect.y + drop, w, h};
    } else if (align == Align::Right) {
        msg_image_rect = {rect.x + rect.w - w, rect.y + drop, w, h};
    } else {
        const int cx = rect.x + rect.w / 2;
        const int cy = rect.y + rect.h / 2;
        msg_image_rect = {cx - w / 2, cy - h / 2, w, h};
    }
}

void TextBox::draw_box() const {
    if (rect.w > 0 && rect.h > 0) fill_rect(surface, &rect, button_color);
    if (!msg_image) return;
    if (!shows_end || msg_image_rect.x >= rect.x) {
        blit(msg_image.get(), nullptr, surface, msg_image_rect);
        return;
    }
    // Cut at the box's edges, on the frame and on its sharp picture alike.
    SDL_Rect clip, inside;
    SDL_GetClipRect(surface, &clip);
    if (SDL_IntersectRect(&clip, &rect, &inside)) {
        SDL_SetClipRect(surface, &inside);
        blit(msg_image.get(), nullptr, surface, msg_image_rect);
    }
    SDL_SetClipRect(surface, &clip);
}

}  // namespace qc
