#pragma once
// A keyboard drawn on the screen for a text field, for a player with a pad
// and no keyboard at hand: a grid of keys under the field, each a click area
// that the focus walks with the arrows (the keys are one group, so the
// arrows stay among them) and the mouse clicks. A key hands its holder the
// key press a real keyboard sends for it, so the field takes it by its own
// rules; "Done" hands back the field.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "screens/screen.h"
#include "view/box_gui.h"

namespace qc {

// What a key of the grid is.
enum class KeyRole { Character, Space, Backspace, Caps, Done };

// One key of the grid: its click area's name, what it types (a letter as
// typed without Caps), where it stands and its label.
struct OnscreenKey {
    KeyRole role = KeyRole::Character;
    std::string name;
    std::string text;
    SDL_Rect rect{0, 0, 0, 0};
    std::unique_ptr<TextBox> label;
};

// The characters of the grid's rows, in the order a QWERTY keyboard has
// them, with the punctuation videos say things with; the last row holds
// Caps, Space, Backspace and Done.
inline constexpr const char* kKeyRows[] = {"1234567890", "qwertyuiop", "asdfghjkl'", "zxcvbnm,.?", "!-:;()&#@\""};
inline constexpr int kKeyColumns = 10;
inline constexpr int kKeyWidth = 42, kKeyHeight = 30, kKeyGap = 6, kKeyboardPadding = 10;
// The group every key's area is in.
inline constexpr const char* kKeyboardGroup = "keyboard";

class OnscreenKeyboard {
public:
    // Laid out with its top left corner at `corner`. `press` takes each key
    // press a key makes; `done` is run by "Done".
    OnscreenKeyboard(Canvas* canvas, SDL_Point corner, std::function<void(const Event&)> press,
                     std::function<void()> done);

    bool shown() const { return shown_; }
    // Shown with Caps off.
    void show();
    void hide() { shown_ = false; }
    // The key press a real keyboard sends for `key`, Caps as it is now.
    Event press_of(const OnscreenKey& key) const;
    // Every key as a click area, in the keyboard's group; none while hidden.
    HitAreas hit_areas();
    // The name of the key the focus starts on (the top row's first).
    const std::string& first_key() const { return keys_.front().name; }
    // Whether `p` lies on the keyboard (a key or the paper between keys).
    bool holds(SDL_Point p) const { return shown_ && rect_contains(rect_, p); }
    const SDL_Rect& rect() const { return rect_; }
    const std::vector<OnscreenKey>& keys() const { return keys_; }
    bool caps() const { return caps_; }
    // The keys' labels and colours for the next frame (caps, the lit keys).
    void prepare();
    void draw() const;

private:
    void add_key(KeyRole role, std::string name, std::string text, int column, int row, int columns);

    Canvas* canvas_;
    SDL_Rect rect_;
    std::function<void(const Event&)> press_;
    std::function<void()> done_;
    std::vector<OnscreenKey> keys_;
    bool shown_ = false;
    bool caps_ = false;
};

}  // namespace qc
