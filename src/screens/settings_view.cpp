/*
 * Gives the settings' views their way back and builds the buttons that lead to them. Going in,
 * show_in_place_of() swaps the view for the settings screen; coming out, close() swaps the
 * settings back instead of leaving the pane empty.
 */
#include "screens/settings_view.h"

namespace qc {

namespace {

constexpr int kButtonW = 150, kButtonH = 36, kButtonFont = 24;

}  // namespace

SettingsView::SettingsView(Shell* main, std::string name, Screen& back_to)
    : App(main, std::move(name), 0, 0), settings_screen(back_to) {}

void SettingsView::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) close();
    click(event);
}

// Escape arrives here through handle(). A view that is not open does nothing, so it cannot bring
// up the settings uninvited.
void SettingsView::close() {
    if (is_open()) shell->show(settings_screen);
}

std::unique_ptr<TextBox> settings_button(Shell* shell, const char* label, SDL_Rect place, int font_size) {
    // Only x is shifted by the pane's left edge; y is used as given.
    return std::make_unique<TextBox>(shell, label,
                                     TextStyle{.x = kAppPane.x + place.x,
                                               .y = place.y,
                                               .w = place.w,
                                               .h = place.h,
                                               .font_size = font_size,
                                               .color = kWhite,
                                               .background = kBlack,
                                               .align = Align::Center});
}

std::unique_ptr<TextBox> view_button(Shell* shell, const ViewButton& look, int top) {
    return settings_button(shell, look.label, {look.x, top, kButtonW, kButtonH}, kButtonFont);
}

void show_in_place_of(Shell& shell, Screen& settings_screen, Screen& view) {
    // Acts only while the settings stand in the right pane; otherwise the view is neither stepped
    // nor shown.
    if (shell.right_pane_screen() != &settings_screen) return;
    view.step();  // its first frame shows today's figures
    shell.show(view);
}

}  // namespace qc
