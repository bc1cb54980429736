/*
 * Lets the player export the whole game to one file or import such a file, and tells below the
 * buttons how it went. Outcomes go through tell(), except a successful import, which ends in a
 * rebuild of the game. tell() only stores the text and its colour and clears shown_; the next
 * step() breaks the text into lines and prepares them, and draw() paints what was prepared. A new
 * message therefore needs a step before the frame that shows it.
 */
#include "screens/transfer_row.h"

#include <algorithm>
#include <cstdio>

#include "model/game_transfer.h"
#include "platform/saves.h"
#include "platform/transfer.h"
#include "screens/settings_view.h"

namespace qc {

namespace {

constexpr int kLabelSize = 30, kIconSize = 40;
constexpr int kButtonW = 130, kButtonH = 40, kButtonGap = 20, kButtonFont = 24;
constexpr int kNoteSize = 16, kNoteBelow = 40, kNoteStep = 22;
// The note runs to the pane's edge, less a margin.
constexpr int kNoteRoom = kAppPane.w - kSettingLabelX - 30;
constexpr const char* kEllipsis = "...";

constexpr const char* kReplaceButton = "Replace my game";
constexpr const char* kKeepButton = "Keep my game";

// Where a line may break after: a space (dropped), a slash (kept).
size_t break_before(const TextBox& box, const std::string& text, size_t from, int room) {
    // Grows the line byte by byte and keeps the longest that fits. For "save my game" with room
    // for six characters, fits is 6, the last space is at 4, and the line is "save".
    size_t fits = from;
    for (size_t end = from + 1; end <= text.size(); ++end)
        if (box.natural_width(text.substr(from, end - from)) <= room) fits = end;
        else break;
    if (fits == text.size()) return fits;
    if (fits == from) return from + 1;  // a character wider than the room stands alone
    // The search starts at fits itself, as a space just past the room still ends a full line. A
    // space at from is passed over, since breaking there would give an empty line.
    const size_t space = text.rfind(' ', fits);
    if (space != std::string::npos && space > from) return space;
    // A slash stays on its line, so it must lie within the part that fits: hence fits - 1.
    const size_t slash = text.rfind('/', fits - 1);
    if (slash != std::string::npos && slash >= from) return slash + 1;
    return fits;
}

}  // namespace

std::vector<std::string> fit_lines(const TextBox& box, const std::string& text, int room, size_t most) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size() && lines.size() < most) {
        const size_t end = break_before(box, text, at, room);
        lines.push_back(text.substr(at, end - at));
        at = end < text.size() && text[end] == ' ' ? end + 1 : end;
    }
    // Text is left over only when `most` stopped the loop. The last line then gives up characters
    // until the dots fit beside them.
    if (at < text.size() && !lines.empty()) {
        std::string& last = lines.back();
        while (!last.empty() && box.natural_width(last + kEllipsis) > room) last.pop_back();
        last += kEllipsis;
    }
    return lines;
}

TransferRow::TransferRow(Shell* main, int row, int bottom) : shell(main) {
    icon = row_picture(shell, "icon", kIconSize, kIconSize, kSettingIconX - 7, row);
    label = row_label(shell, "Your game", kSettingLabelX, row, kLabelSize);
    const int top = row - kButtonH / 2;
    export_button = settings_button(shell, "Export", {kSettingControlX, top, kButtonW, kButtonH}, kButtonFont);
    import_button =
        settings_button(shell, "Import", {kSettingControlX + kButtonW + kButtonGap, top, kButtonW, kButtonH}, kButtonFont);
    // A bottom 150 below the row gives (150 - 40) / 22 = 5 lines. One is made even where none
    // fits, because note_lines() measures with note.front().
    const int lines = std::clamp((bottom - row - kNoteBelow) / kNoteStep, 1, kTransferNoteLines);
    for (int k = 0; k < lines; ++k)
        note.push_back(row_label(shell, "", kSettingLabelX, row + kNoteBelow + kNoteStep * k, kNoteSize));
    told = import_hint();
}

void TransferRow::add_areas(HitAreas& areas) {
    areas.push_back({"export game", export_button->rect, [this] { export_game(); }});
    areas.push_back({"import game", import_button->rect, [this] { import_picked(); }});
}

std::vector<std::string> TransferRow::note_lines() const {
    return fit_lines(*note.front(), told, kNoteRoom, note.size());
}

void TransferRow::step() {
    if (shown_) return;
    const std::vector<std::string> lines = note_lines();
    // Goes over the boxes, not the lines, so that a shorter message also clears what a longer one
    // left below it.
    for (size_t k = 0; k < note.size(); ++k) {
        note[k]->text_color = told_problem ? kErrorRed : kBlack;
        note[k]->prep_msg(k < lines.size() ? lines[k] : "");
    }
    shown_ = true;
}

void TransferRow::draw() const {
    icon->draw_image();
    label->draw_box();
    export_button->draw_box();
    import_button->draw_box();
    for (const auto& line : note) line->draw_box();
}

void TransferRow::tell(const std::string& text, bool problem) {
    // A problem goes to stderr too (the page's console), as the game's other problems do.
    if (problem) std::fprintf(stderr, "quibbet-clicker: %s\n", text.c_str());
    told = text;
    told_problem = problem;
    shown_ = false;
}

void TransferRow::export_game() {
    // What play changed since the last save belongs in the file too.
    if (!shell->save_progress()) {
        tell("Not exported: your progress could not be saved first", true);
        return;
    }
    try {
        const std::string where = hand_out_export(export_file_name(), game_file_text(gather_game_files()));
        tell("Exported to " + where);
    } catch (const GameError& e) {
        tell(std::string("Not exported: ") + e.what(), true);
    }
}

void TransferRow::import_picked() {
    try {
        if (const std::optional<std::string> path = pick_import_file()) import_from(*path);
        else tell(import_hint());
    } catch (const GameError& e) {
        tell(std::string("Not imported: ") + e.what(), true);
    }
}

void TransferRow::import_from(const std::string& path) {
    GameFiles files;
    try {
        // Read before the question, so a file that is refused never makes the player decide, and
        // nothing has been written yet.
        files = read_game_file(path);
    } catch (const GameError& e) {
        tell(e.what(), true);
        return;
    }
    const Progress& now = shell->progress;
    const bool progress = now.current_list() != now.default_list() || !now.apps_bought_this_round.empty();
    // The answer is the button's index: only 0, the replace button, goes on to the write. Without
    // progress the question is skipped.
    if (progress && choose("Importing " + path + " replaces the game you are playing now.\nReplace it?",
                           {kReplaceButton, kKeepButton}) != 0) {
        tell("Not imported: you kept your game");
        return;
    }
    try {
        write_game_files(files, path);
    } catch (const GameError& e) {
        tell(e.what(), true);
        return;
    }
    shell->rebuild_from_folder("Imported " + path);
}

}  // namespace qc
