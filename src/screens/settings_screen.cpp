#include "screens/settings_screen.h"

#include <algorithm>
#include <string>

namespace qc {

namespace {

// The rows stand one under the other from the first; the keys follow them.
constexpr int kFirstRow = 140, kRowStep = 90;
constexpr int kKeysTop = 450, kKeyTextX = 200;
constexpr int kKeyLineFirst = 45, kKeyLineStep = 35;
constexpr int kControlsAboveKeys = 22;

// The sound's switch heads the rows, the volume under it.
const SwitchLook kSoundSwitch{.member = "sound",
                              .area = "sound",
                              .label = "Sound",
                              .icon_on = "speaker_on",
                              .icon_off = "speaker_off",
                              .note = "",
                              .is_sound = true};
// The game's other switches, under the volume, top to bottom.
const SwitchLook kSwitchesBelowVolume[] = {
    {.member = "reduced_motion",
     .area = "reduced motion",
     .label = "Reduced motion",
     .icon_on = "motion",
     .icon_off = "motion",
     .note = "No floating numbers, squash, bounce, glow or sparkles"},
};

std::vector<SwitchLook>& extra_switches() {
    static std::vector<SwitchLook> looks;
    return looks;
}

int row_at(size_t k) { return kFirstRow + kRowStep * static_cast<int>(k); }

}  // namespace

void add_extra_switch(SwitchLook look) {
    add_switch_choice(look.member);
    extra_switches().push_back(std::move(look));
}

void clear_extra_switches() {
    extra_switches().clear();
    clear_added_switch_choices();
}

SettingsScreen::SettingsScreen(Shell* main) : App(main, "Settings", 0, 0) {
    purchased = true;  // never sold: the gear opens it
    const auto add_switch = [this](const SwitchLook& look) {
        rows.push_back(std::make_unique<SwitchRow>(shell, look, row_at(rows.size())));
    };
    add_switch(kSoundSwitch);
    auto volume_row = std::make_unique<VolumeRow>(shell, row_at(rows.size()));
    volume = volume_row.get();
    rows.push_back(std::move(volume_row));
    for (const SwitchLook& look : kSwitchesBelowVolume) add_switch(look);
    for (const SwitchLook& look : extra_switches()) add_switch(look);
    sound = &switch_row("sound");
    motion = &switch_row("reduced_motion");

    // Clear of the last row's note.
    const int top = std::max(kKeysTop, row_at(rows.size()));
    const auto key_line = [&](const char* key, const char* what, int line) {
        const int at = top + kKeyLineFirst + kKeyLineStep * line;
        keys.push_back(row_label(shell, key, kSettingIconX, at, 20));
        keys.push_back(row_label(shell, what, kKeyTextX, at, 20));
    };
    keys.push_back(row_label(shell, "Keys", kSettingIconX, top, 30));
    key_line("M", "sound off or on, anywhere but in a video's text", 0);
    key_line("Escape", "back to the menu, as the arrow does", 1);
    controls = std::make_unique<ControlsLink>(shell, *this, top - kControlsAboveKeys);
    statistics = std::make_unique<StatisticsLink>(shell, *this, top - kControlsAboveKeys);
}

SwitchRow& SettingsScreen::switch_row(const std::string& member) {
    for (const auto& row : rows)
        if (auto* s = dynamic_cast<SwitchRow*>(row.get()); s && s->look.member == member) return *s;
    throw GameError("the settings show no switch \"" + member + "\"");
}

void SettingsScreen::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) close();
    click(event);
}

HitAreas SettingsScreen::hit_areas() {
    HitAreas areas = App::hit_areas();
    for (const auto& row : rows) row->add_areas(areas);
    areas.push_back(statistics->area());
    areas.push_back(controls->area());
    return areas;
}

bool SettingsScreen::draw() {
    bg_img->draw_image();
    for (const auto& row : rows) row->draw();
    for (const auto& line : keys) line->draw_box();
    statistics->draw();
    controls->draw();
    title->draw_box();
    back_button->draw_image();
    return true;
}

}  // namespace qc
