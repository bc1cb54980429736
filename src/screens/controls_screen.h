#pragma once
// The Controls view, opened from the settings: the keys and the pad's
// buttons, each with what it does. It stands in the settings' place (paper,
// title, back arrow), and its back arrow, Escape and a pad's B go back to
// the settings. The pad's buttons are named as the pad in use labels them.
#include <memory>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "screens/settings_view.h"

namespace qc {

// The names of a pad's buttons as its kind prints them; neutral words for
// no pad or one of a kind the game does not know.
struct PadWords {
    std::string confirm, back, start, quit;
    std::string pad;  // the pad in use, under the heading
};
PadWords pad_words(PadKind kind);

struct ControlsScreen final : SettingsView {
    // `back_to`: the settings screen, which the view goes back to in the right pane.
    ControlsScreen(Shell* shell, Screen& back_to);

    // The pad's words, as the pad in use labels its buttons.
    void step() override;
    bool draw() const override;

    std::unique_ptr<TextBox> keys_heading, pad_heading, pad_note;
    // One row a key or button: its name, then what it does.
    struct Row {
        std::unique_ptr<TextBox> name, meaning;
    };
    std::vector<Row> key_rows;
    Row pad_move, pad_confirm, pad_back, pad_start, pad_quit;

private:
    Row row(const std::string& name, const std::string& meaning, int y);
};

}  // namespace qc
