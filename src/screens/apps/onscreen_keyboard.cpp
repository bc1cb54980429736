/*
 * Lays out a keyboard of character rows and a bottom row of word keys, and turns clicks on it into
 * the key events a real keyboard would send. The constructor fixes the places of the keys;
 * hit_areas() gives each key its action, which hands an event to `press`, calls `done` or flips
 * the caps state. That state is shared: press_of() reads it for the typed text, prepare() for the
 * labels and draw() for the lit key. prepare() has to run after a change of caps and before
 * draw(), or the labels lag behind.
 */
#include "screens/apps/onscreen_keyboard.h"

#include <cctype>

#include "view/canvas.h"
#include "view/focus_ring.h"
#include "view/frame_output.h"

namespace qc {

namespace {

// The form's own red for the edge and the keys that end or shift, on the
// channel's cream paper; the keys are a lighter paper with a brown rim.
constexpr Color kKeyboardEdge{200, 6, 16};
constexpr Color kKeyboardPaper{255, 248, 247};
constexpr Color kKeyFace{255, 255, 255};
constexpr Color kKeyRim{150, 120, 100};
constexpr Color kKeyLitFace{200, 6, 16};
constexpr int kEdge = 2;
constexpr int kCharacterFontSize = 18, kWordFontSize = 15;

// The cast to unsigned char is needed because toupper is undefined for a negative char.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_letter(const std::string& text) {
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
}

}  // namespace

OnscreenKeyboard::OnscreenKeyboard(Canvas* canvas, SDL_Point corner, std::function<void(const Event&)> press,
                                   std::function<void()> done)
    : canvas_(canvas), press_(std::move(press)), done_(std::move(done)) {
    // One row more than kKeyRows, for the word keys under the characters.
    constexpr int rows = static_cast<int>(std::size(kKeyRows)) + 1;
    // n keys in a line have n - 1 gaps between them, with the padding on both sides. add_key()
    // places keys from this corner, so it must be set first.
    rect_ = {corner.x, corner.y, 2 * kKeyboardPadding + kKeyColumns * kKeyWidth + (kKeyColumns - 1) * kKeyGap,
             2 * kKeyboardPadding + rows * kKeyHeight + (rows - 1) * kKeyGap};
    int row = 0;
    for (const char* characters : kKeyRows) {
        const std::string line = characters;
        // A character's index is its column, so a row may hold at most kKeyColumns characters to
        // stay inside the paper.
        for (size_t k = 0; k < line.size(); ++k)
            add_key(KeyRole::Character, "key " + line.substr(k, 1), line.substr(k, 1), static_cast<int>(k), row, 1);
        ++row;
    }
    // The word keys span 2 + 4 + 2 + 2 = 10 columns, each starting where the one before ends; a
    // change of one width moves the starts after it.
    add_key(KeyRole::Caps, "caps", "Caps", 0, row, 2);
    add_key(KeyRole::Space, "space", "Space", 2, row, 4);
    add_key(KeyRole::Backspace, "backspace", "Backspace", 6, row, 2);
    add_key(KeyRole::Done, "done", "Done", 8, row, 2);
}

void OnscreenKeyboard::add_key(KeyRole role, std::string name, std::string text, int column, int row,
                               int columns) {
    OnscreenKey key;
    key.role = role;
    key.name = std::move(name);
    // A key over several columns also covers the gaps between them: Space takes four widths and
    // three gaps, so its edges line up with the keys above.
    key.rect = {rect_.x + kKeyboardPadding + column * (kKeyWidth + kKeyGap),
                rect_.y + kKeyboardPadding + row * (kKeyHeight + kKeyGap), columns * kKeyWidth + (columns - 1) * kKeyGap,
                kKeyHeight};
    const bool word = role != KeyRole::Character;
    // The label fills the key inside its rim.
    key.label = std::make_unique<TextBox>(canvas_, role == KeyRole::Space ? "Space" : text,
                                          TextStyle{.x = key.rect.x + 1,
                                                    .y = key.rect.y + 1,
                                                    .w = key.rect.w - 2,
                                                    .h = key.rect.h - 2,
                                                    .font_size = word ? kWordFontSize : kCharacterFontSize,
                                                    .background = kKeyFace,
                                                    .align = Align::Center});
    // The label is 2 narrower than the key and the text 4 narrower again, which leaves 2 free on
    // each side of a centred word.
    key.label->room = key.rect.w - 6;
    // Moves `text` away, so it must stay below the label that reads it. Caps, Backspace and Done
    // type nothing and get an empty text.
    key.text = role == KeyRole::Character ? std::move(text) : role == KeyRole::Space ? " " : "";
    keys_.push_back(std::move(key));
}

// Each showing starts in lower case, whatever was left on before.
void OnscreenKeyboard::show() {
    shown_ = true;
    caps_ = false;
}

// Caps and Done have no key event of their own and give an empty one; hit_areas() handles them
// without coming here.
Event OnscreenKeyboard::press_of(const OnscreenKey& key) const {
    Event e;
    e.kind = EventKind::KeyDown;
    switch (key.role) {
        case KeyRole::Space: e.key = SDLK_SPACE; break;
        case KeyRole::Backspace: e.key = SDLK_BACKSPACE; break;
        case KeyRole::Character:
            // The key that types the character; Caps is Shift held on a letter.
            e.key = static_cast<SDL_Keycode>(static_cast<unsigned char>(key.text[0]));
            if (caps_ && is_letter(key.text)) e.mod = KMOD_LSHIFT;
            break;
        default: return Event{};
    }
    // With caps on, "q" gives the key q, left Shift and the text "Q", while "1" gets no Shift and
    // stays "1".
    e.text = e.mod & KMOD_SHIFT ? upper(key.text) : key.text;
    return e;
}

HitAreas OnscreenKeyboard::hit_areas() {
    HitAreas areas;
    if (!shown_) return areas;
    // The keys stand closer than the ring's reach: a key's ring goes clear
    // of the labels of the keys round it (the tails of the row above's).
    std::vector<SDL_Rect> labels;
    for (const OnscreenKey& key : keys_) labels.push_back(key.label->msg_image_rect);
    for (const OnscreenKey& key : keys_) {
        std::function<void()> click;
        switch (key.role) {
            case KeyRole::Caps: click = [this] { caps_ = !caps_; }; break;
            case KeyRole::Done: click = done_; break;
            // Holds a reference to the element in keys_, so keys_ must not grow or move while the
            // areas are in use. The event is built at the click, so it follows the caps state of
            // that moment.
            default: click = [this, &key] { press_(press_of(key)); };
        }
        areas.push_back({key.name, key.rect, std::move(click), kKeyboardGroup});
        areas.back().ring = ring_clear_of(key.rect, labels, {0, 0, kFrameWidth, kFrameHeight});
    }
    return areas;
}

void OnscreenKeyboard::prepare() {
    for (OnscreenKey& key : keys_) {
        const bool lit = key.role == KeyRole::Done || (key.role == KeyRole::Caps && caps_);
        TextBox& label = *key.label;
        // The colours are set before prep_msg() in both branches below; a word key is prepared
        // again with its own unchanged word for their sake.
        label.button_color = lit ? kKeyLitFace : kKeyFace;
        label.text_color = lit ? kWhite : kBlack;
        if (key.role == KeyRole::Character) label.prep_msg(caps_ ? upper(key.text) : key.text);
        else label.prep_msg(label.msg);
    }
}

void OnscreenKeyboard::draw() const {
    if (!shown_) return;
    SDL_Surface* screen = canvas_->surface;
    // Painted from the back forward: the whole rectangle in the edge colour, then the paper 2
    // further in on each side, which leaves the edge as a frame.
    fill_rect(screen, &rect_, kKeyboardEdge);
    const SDL_Rect paper{rect_.x + kEdge, rect_.y + kEdge, rect_.w - 2 * kEdge, rect_.h - 2 * kEdge};
    fill_rect(screen, &paper, kKeyboardPaper);
    for (const OnscreenKey& key : keys_) {
        // The same test as in prepare(); the two must agree, or a key gets the rim of one state
        // and the face of the other.
        const bool lit = key.role == KeyRole::Done || (key.role == KeyRole::Caps && caps_);
        // Fills the whole key, and the label then covers all but 1 pixel on each side. A lit key's
        // rim has the colour of its face, so it looks solid.
        fill_rect(screen, &key.rect, lit ? kKeyLitFace : kKeyRim);
        key.label->draw_box();
    }
}

}  // namespace qc
