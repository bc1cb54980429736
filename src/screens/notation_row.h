#pragma once
// The settings screen's row for how numbers are written: "Numbers", then the
// four notations, each shown by the same number written its way, the chosen
// one lit; the short notation's letters explained under it.
#include <array>
#include <memory>

#include "form/notation.h"
#include "screens/setting_row.h"

namespace qc {

struct NotationRow final : SettingRow {
    NotationRow(Shell* shell, int row);

    void draw() const override;
    // "numbers plain", "numbers grouped", "numbers short", "numbers scientific".
    void add_areas(HitAreas& areas) override;

    Shell* shell;
    std::unique_ptr<TextBox> icon, label, note;
    // One a notation, in kNotations' order: lit (the chosen one) and unlit.
    std::array<std::unique_ptr<TextBox>, std::size(kNotations)> lit, unlit;

private:
    void choose(Notation n);
};

}  // namespace qc
