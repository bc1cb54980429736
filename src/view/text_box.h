#pragma once
// A text on the frame: one line in the game's font, aligned in its box,
// drawn smaller when its place is too narrow, rendered again only when it
// changes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>
#include <string>

#include "platform/sdl_session.h"
#include "view/box.h"
#include "view/colors.h"

namespace qc {

// Where a text stands against its anchor point (x, y) and box (w, h).
enum class Align {
    Left,    // its top left corner at (x, y)
    Right,   // its top right corner at (x + w, y)
    Center,  // centred on the box's middle (x + w / 2, y + h / 2)
};

// How a TextBox looks and where it stands, written with designated
// initialisers: TextStyle{.x = 10, .y = 20, .font_size = 30}.
struct TextStyle {
    int x = 0, y = 0;
    // A box filled with `background` behind the text when both are above 0.
    int w = 0, h = 0;
    int font_size = 30;  // in pixels, as the font is opened
    Color color = kBlack;
    // The text's own background; none: the text alone, blended on what is under
    // it.
    std::optional<Color> background{};
    Align align = Align::Left;
};

struct TextBox : Box {
    TextBox(Canvas* m, std::string msg, const TextStyle& style);
    ~TextBox();
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    void prep_msg(const std::string& text);
    void draw_box() const;
    // Counters: digits at one width (see render_text); renders again.
    void set_tabular(bool on);
    // The text that msg_image shows (what the player sees).
    const std::string& shown_text() const { return rendered_text_; }
    // Its text as shown, colours, room and place, appended to `out`.
    void describe(std::string& out) const;
    // How wide `text` is drawn at the box's own size.
    int natural_width(const std::string& text) const;
    // The font of msg_image: `font`, or a smaller size of it for a text wider
    // than `room`.
    TTF_Font* drawn_font() const { return drawn_font_; }

    std::string msg;
    Color button_color;
    Color text_color;
    TTF_Font* font = nullptr;  // shared, see shared_font
    bool transparent;
    Align align;
    bool tabular = false;
    // The widest the text may be where its screen puts it (0: no limit): a
    // wider text is drawn whole in a smaller size of the font.
    int room = 0;
    // A text wider than the box (a typed field's) shows its end, cut at the
    // box's left edge, with room for a caret after it: the last characters
    // stay in sight however long the text grows. Needs a box (w, h above 0).
    bool shows_end = false;
    SurfacePtr msg_image;  // null for an empty text
    SDL_Rect msg_image_rect{0, 0, 0, 0};

private:
    SurfacePtr render(const std::string& text);
    // What a box that shows its text's end draws of `text`: all of it, or
    // its shortest end that fills the box.
    const std::string& end_shown(const std::string& text);
    void place_image();
    std::string end_of_text_, end_from_;  // end_shown's last answer, and what it was asked
    int font_size_ = 0;
    TTF_Font* drawn_font_ = nullptr;
    // What msg_image shows, so an unchanged text is not rendered again.
    std::string rendered_text_;
    Color rendered_fg_{-1, -1, -1}, rendered_bg_{-1, -1, -1};
    int rendered_room_ = 0;
    bool rendered_ = false;
    // The last text measured: counters measure theirs every frame, mostly
    // the same text, and a measure lays the glyphs out again.
    mutable std::string measured_text_;
    mutable int measured_width_ = -1;
    mutable bool measured_tabular_ = false;
    mutable TTF_Font* measured_font_ = nullptr;
};

// Every text box alive, described: a debug build checks that a frame leaves
// them as the step prepared them.
std::string text_boxes_state();

}  // namespace qc
