#pragma once
// The settings screen's row that moves the whole game between computers and
// browsers: "Export" hands out one file holding every save, "Import" (or a
// file dropped on the window) takes such a file back, after asking when it
// would replace a game in progress. Under them, what happened, in lines that
// fit the pane: where the export went, or why a file was refused.
#include <memory>
#include <string>
#include <vector>

#include "screens/setting_row.h"

namespace qc {

// The most lines of its note; a longer text ends in "...".
inline constexpr int kTransferNoteLines = 12;

struct TransferRow final : SettingRow {
    // Its note stands in lines down to `bottom` (the keys under the rows).
    TransferRow(Shell* shell, int row, int bottom);

    // The note's lines as the last action left them.
    void step() override;
    void draw() const override;
    // "export game", "import game".
    void add_areas(HitAreas& areas) override;

    // Every save into one file, handed out (the progress saved first).
    void export_game();
    // The Import button: the file the platform picks, or its hint.
    void import_picked();
    // Imports the game file at `path`: refused with the reason, declined, or
    // written and the game rebuilt from the folder.
    void import_from(const std::string& path);
    // `text` under the buttons, red for a problem.
    void tell(const std::string& text, bool problem = false);

    // The note as the player reads it, line by line (what the step shows).
    std::vector<std::string> note_lines() const;

    Shell* shell;
    std::unique_ptr<ImageBox> icon;
    std::unique_ptr<TextBox> label, export_button, import_button;
    std::vector<std::unique_ptr<TextBox>> note;
    std::string told;
    bool told_problem = false;

private:
    bool shown_ = false;
};

// `text` broken into lines no wider than `room` as `box` draws them: at
// spaces, else after a '/', else anywhere; at most `most` lines, the last
// ending in "..." when more was left.
std::vector<std::string> fit_lines(const TextBox& box, const std::string& text, int room, size_t most);

}  // namespace qc
