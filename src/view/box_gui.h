#pragma once
// Text and image boxes: everything the game shows besides plain fills.
#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/types.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "form/text.h"
#include "platform/files.h"
#include "platform/sdl_session.h"
#include "platform/system.h"
#include "view/canvas.h"
#include "view/colors.h"

namespace qc {

// Opens the game's font at a pixel size; throws GameError naming the file.
TTF_Font* open_font(int size);

// One line of text, anti-aliased, on `bg` or without a background. An empty
// text gives no picture; a text too wide for SDL_ttf is drawn as far as it fits.
// `tabular` sets every digit in a cell as wide as the widest digit, so a
// changing number does not move its neighbours.
SurfacePtr render_text(TTF_Font* font, std::string text, SDL_Color fg, const SDL_Color* bg = nullptr,
                       bool tabular = false);
// The width of render_text's picture of `text`, measured by the same layout.
int text_width(TTF_Font* font, const std::string& text, bool tabular = false);

// left <= px < left + w and top <= py < top + h; an empty rectangle holds nothing.
bool rect_contains(const SDL_Rect& r, SDL_Point p);

struct Box {
    Box(Canvas* m, int width, int height, int x, int y);
    SDL_Surface* surface;
    int width, height;
    SDL_Rect rect;
};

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
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    void prep_msg(const std::string& text);
    void draw_box();
    // Counters: digits at one width (see render_text); renders again.
    void set_tabular(bool on);
    // The text that msg_image shows (what the player sees).
    const std::string& shown_text() const { return rendered_text_; }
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
    SurfacePtr msg_image;  // null for an empty text
    SDL_Rect msg_image_rect{0, 0, 0, 0};

private:
    SurfacePtr render(const std::string& text);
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

struct ImageBox : Box {
    // The picture in images/ (or any path) scaled to `area`'s size, drawn at its
    // corner. The file is checked at once (a missing or odd one throws
    // GameError naming it); it is decoded when first drawn, so that the
    // pictures of screens not yet shown cost the start nothing.
    ImageBox(Canvas* m, std::string image_str, SDL_Rect area);

    void reload_img();
    void draw_image();
    // The picture as drawn, decoded now if it was not yet; throws GameError naming the file.
    SDL_Surface* picture();

    int x, y;
    std::string image_str;
    std::shared_ptr<SDL_Surface> image;  // null until first drawn (see picture())
};

// The most pixels a picture may have for the game to decode it. Pictures may
// be of any size; what is bounded is the memory one takes while decoded (4
// bytes a pixel): 40 megapixels (an 8K picture of 7680 x 4320, any 40-MP
// camera's photo) take at most 160 MB, and only until the picture is scaled
// to the largest size it is shown at. A small file can claim 20000 x 20000
// (1.6 GB); that is refused from its header.
inline constexpr long long kPicturePixelLimit = 40'000'000;

// Checks, from its header alone, that the file is a PNG picture load_picture
// would decode: a regular file within kPictureFileLimit bytes and
// kPicturePixelLimit pixels. Throws load_picture's GameError naming the file.
void check_picture_file(const std::string& path);

// Decodes the PNG picture in a regular file of at most kPictureFileLimit bytes,
// as it is, after its header showed at most kPicturePixelLimit pixels. Throws
// GameError naming the file.
SurfacePtr load_picture(const std::string& path);

// Reads a PNG (any channels) and scales it to w x h without smoothing, in a
// format that draws fast on the window surface. Throws GameError naming the file.
SurfacePtr load_scaled_picture(const std::string& path, int w, int h, const SDL_PixelFormat* screen_format);

// Pictures and fonts are shared between widgets that show the same file at
// the same size: several screens use the same background, and every label
// its font. A shared picture is freed with its last widget; a file changed on
// disk is read again.
std::shared_ptr<SDL_Surface> shared_picture(const std::string& path, int w, int h,
                                            const SDL_PixelFormat* screen_format);
// The shared picture when one is held and its file unchanged; null otherwise (nothing is read).
std::shared_ptr<SDL_Surface> held_picture(const std::string& path, int w, int h);
TTF_Font* shared_font(int size);
void close_shared_fonts();  // before TTF_Quit

}  // namespace qc
