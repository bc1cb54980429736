/*
 * Builds a settings row where each notation is picked by its look. The constructor prepares every
 * choice twice in the same place, lit and unlit, and drawing takes one of the two by the notation
 * in the shell's preferences, so the row keeps no selection of its own. A click goes through
 * choose, which writes that preference and saves it, and the next draw shows the result.
 */
#include "screens/notation_row.h"

#include <string>

namespace qc {

namespace {

// The number each choice is shown by: long enough for every notation to differ.
constexpr long long kExample = 1234567;
constexpr int kChoiceW = 92, kChoiceH = 36, kChoiceGap = 8, kChoiceSize = 20;
constexpr int kIconSize = 26, kLabelSize = 30, kNoteSize = 16;
// Down from the row's middle line: 40 less two thirds of size 16 (10 in whole numbers) puts the
// note's top 30 below `row`, 12 under the choices' bottom edge at 18.
constexpr int kNoteBelow = 40;
// The note stands under the row's name and runs to the pane's edge, less a margin.
constexpr int kNoteW = kAppPane.w - kSettingLabelX - 30;

std::unique_ptr<TextBox> choice_box(Shell* shell, Notation n, int x, int row, bool chosen) {
    return std::make_unique<TextBox>(shell, number_text(kExample, n),
                                     TextStyle{.x = kAppPane.x + x,
                                               .y = row - kChoiceH / 2,
                                               .w = kChoiceW,
                                               .h = kChoiceH,
                                               .font_size = kChoiceSize,
                                               .color = chosen ? kWhite : kBlack,
                                               .background = chosen ? kBlack : kWhite,
                                               .align = Align::Center});
}

}  // namespace

NotationRow::NotationRow(Shell* main, int row) : shell(main) {
    icon = row_label(shell, "1,2", kSettingIconX, row, kIconSize);
    label = row_label(shell, "Numbers", kSettingLabelX, row, kLabelSize);
    for (size_t k = 0; k < std::size(kNotations); ++k) {
        // Each step is 92 + 8 = 100 pixels, so the second choice starts 100 right of
        // kSettingControlX.
        const int x = kSettingControlX + static_cast<int>(k) * (kChoiceW + kChoiceGap);
        lit[k] = choice_box(shell, kNotations[k], x, row, true);
        unlit[k] = choice_box(shell, kNotations[k], x, row, false);
    }
    note = std::make_unique<TextBox>(shell, short_suffixes_explained(),
                                     TextStyle{.x = kAppPane.x + kSettingLabelX,
                                               .y = row + kNoteBelow - kNoteSize * 2 / 3,
                                               .w = kNoteW,
                                               .font_size = kNoteSize});
}

void NotationRow::choose(Notation n) {
    shell->prefs.numbers = n;
    shell->prefs.save();
}

void NotationRow::add_areas(HitAreas& areas) {
    for (size_t k = 0; k < std::size(kNotations); ++k) {
        const Notation n = kNotations[k];
        // The click holds a bare `this`, so the list must not outlive the row. The lit box's place
        // serves for both looks, as they share it.
        areas.push_back({"numbers " + std::string(notation_name(n)), lit[k]->rect, [this, n] { choose(n); }});
    }
}

void NotationRow::draw() const {
    icon->draw_box();
    label->draw_box();
    for (size_t k = 0; k < std::size(kNotations); ++k)
        (shell->prefs.numbers == kNotations[k] ? lit : unlit)[k]->draw_box();
    note->draw_box();
}

}  // namespace qc
