/*
 * Lays out two lists of name and meaning, one for the keys and one for the pad. The key rows are
 * fixed by the constructor, while most of the pad's names start empty and are filled by the step
 * from the kind of pad in use. A step therefore has to run before the first drawing, or those
 * names are blank.
 */
#include "screens/controls_screen.h"

#include <utility>

namespace qc {

namespace {

// A column for the names, one for their meanings; rows a line apart.
constexpr int kNameX = 50, kMeaningX = 240, kNoteX = 220;
constexpr int kKeysHeadingRow = 95, kFirstKeyRow = 135, kRowStep = 29;
constexpr int kHeadingSize = 30, kRowSize = 20;

struct KeyLine {
    const char* name;
    const char* meaning;
};
constexpr KeyLine kKeyLines[] = {
    {"Left click", "the quibbet, the bear, icons, buttons, arrows"},
    {"Tab / Shift+Tab", "the ring to the next or the last place to click"},
    {"Arrows", "the ring to the nearest place that way"},
    {"Enter / Space", "a click where the ring is"},
    {"Escape", "back, on all but the market; closes a chart"},
    {"M", "sound off or on, anywhere but in a video's text"},
    {"F11", "save and quit, from the menu"},
    {"Alt+Enter", "fullscreen on or off"},
    {"Left / Right", "browse your videos in DoZize"},
};
constexpr int kKeyLineCount = static_cast<int>(std::size(kKeyLines));
// The pad's part moves down with the number of key lines: nine lines put its heading at 135 + 9 *
// 29 + 15 = 411, its first row at 451 and its fifth at 567. A line added above shifts all of these
// by 29.
constexpr int kPadHeadingRow = kFirstKeyRow + kKeyLineCount * kRowStep + 15;
constexpr int kFirstPadRow = kPadHeadingRow + 40;

}  // namespace

// The words are given by position, in the order of the struct's fields: confirm, back, start,
// quit, then the pad's own name. Swapping two would still compile and mislabel the buttons.
PadWords pad_words(PadKind kind) {
    switch (kind) {
        case PadKind::Xbox360: return {"A", "B", "Start", "Back", "Xbox 360 pad"};
        case PadKind::XboxOne: return {"A", "B", "Menu", "View", "Xbox pad"};
        case PadKind::PlayStation3: return {"Cross", "Circle", "Start", "Select", "PlayStation 3 pad"};
        // Share on a PlayStation 4, Create on a 5: one kind to SDL, the same place.
        case PadKind::PlayStation: return {"Cross", "Circle", "Options", "Share / Create", "PlayStation pad"};
        // Its A and B sit the other way round: the lower button, which confirms, is B.
        case PadKind::Nintendo: return {"B", "A", "+", "-", "Nintendo pad"};
        case PadKind::Unknown: return {"Confirm button", "Back button", "Start", "Select", "a pad is in"};
        case PadKind::None: break;
    }
    return {"Confirm button", "Back button", "Start", "Select", "no pad plugged in"};
}

ControlsScreen::ControlsScreen(Shell* main, Screen& back_to) : SettingsView(main, "Controls", back_to) {
    // The height given is a line within the text, and the box starts two thirds of the font size
    // above it: a heading at 95 has its top at 75.
    const auto heading = [&](const std::string& text, int y) {
        return std::make_unique<TextBox>(
            shell, text, TextStyle{.x = app_pane.x + kNameX, .y = y - kHeadingSize * 2 / 3, .font_size = kHeadingSize});
    };
    keys_heading = heading("Keys", kKeysHeadingRow);
    for (int k = 0; k < kKeyLineCount; ++k)
        key_rows.push_back(row(kKeyLines[k].name, kKeyLines[k].meaning, kFirstKeyRow + k * kRowStep));
    pad_heading = heading("Gamepad", kPadHeadingRow);
    // Placed from the same line as the heading, so the smaller text starts a little lower: its top
    // is at 398, the heading's at 391.
    pad_note = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = app_pane.x + kNoteX, .y = kPadHeadingRow - kRowSize * 2 / 3, .font_size = kRowSize});
    // This name suits every pad, so the step leaves it alone.
    pad_move = row("D-pad / left stick", "the ring to the nearest place that way", kFirstPadRow);
    pad_confirm = row("", "a click where the ring is", kFirstPadRow + kRowStep);
    pad_back = row("", "back, as Escape", kFirstPadRow + 2 * kRowStep);
    pad_start = row("", "the settings, from the menu", kFirstPadRow + 3 * kRowStep);
    pad_quit = row("", "save and quit, from the menu", kFirstPadRow + 4 * kRowStep);
}

// Both boxes get the same top edge. The division is in whole numbers, so 20 * 2 / 3 is 13 and a
// row at 135 starts at 122.
ControlsScreen::Row ControlsScreen::row(const std::string& name, const std::string& meaning, int y) {
    const auto line = [&](const std::string& text, int x) {
        return std::make_unique<TextBox>(shell, text,
                                         TextStyle{.x = app_pane.x + x, .y = y - kRowSize * 2 / 3, .font_size = kRowSize});
    };
    return {line(name, kNameX), line(meaning, kMeaningX)};
}

void ControlsScreen::step() {
    // The pad's words follow the pad in use: one plugged in now is named at once.
    const PadWords words = pad_words(pad_kind());
    pad_note->prep_msg("(" + words.pad + ")");
    pad_confirm.name->prep_msg(words.confirm);
    pad_back.name->prep_msg(words.back);
    pad_start.name->prep_msg(words.start);
    pad_quit.name->prep_msg(words.quit);
}

bool ControlsScreen::draw() const {
    // The paper goes first, as anything drawn before it would be covered.
    paper->draw_image();
    keys_heading->draw_box();
    for (const Row& r : key_rows) {
        r.name->draw_box();
        r.meaning->draw_box();
    }
    pad_heading->draw_box();
    pad_note->draw_box();
    // The rows own their boxes and cannot be copied, so the list holds pointers to them.
    for (const Row* r : {&pad_move, &pad_confirm, &pad_back, &pad_start, &pad_quit}) {
        r->name->draw_box();
        r->meaning->draw_box();
    }
    title->draw_box();
    back_button->draw_image();
    return true;
}

}  // namespace qc
