#pragma once
// A view the settings screen shows in its own place (the Controls view, the
// statistics): an app's frame (paper, title, back arrow) whose arrow, Escape
// and a pad's B go back to the settings; and the settings' button that shows it.
#include <memory>
#include <string>

#include "screens/app.h"

namespace qc {

struct SettingsView : App {
    // `back_to`: the settings screen, which the view goes back to in the right pane.
    SettingsView(Shell* shell, std::string name, Screen& back_to);

    void handle(const Event& event) override;
    // Back to the settings, shown again where the view was.
    void close() override;

private:
    Screen& settings_screen;
};

// What tells the settings' buttons apart: their words, their click area's
// name, and their place from the pane's left edge.
struct ViewButton {
    const char* label;
    const char* area;
    int x;
};

// A button of the settings screen: white words centred on black in `place`
// (from the pane's left edge).
std::unique_ptr<TextBox> settings_button(Shell* shell, const char* label, SDL_Rect place, int font_size);
// The settings' button to a view, its top edge at `top`.
std::unique_ptr<TextBox> view_button(Shell* shell, const ViewButton& look, int top);
// Shows `view` where `settings_screen` stands, its figures as they are now.
void show_in_place_of(Shell& shell, Screen& settings_screen, Screen& view);

template <typename View>
struct SettingsViewLink {
    SettingsViewLink(Shell* main, Screen& on, const ViewButton& look, int top)
        : shell(main), settings_screen(on), button(view_button(main, look, top)),
          view(std::make_unique<View>(main, on)), area_name(look.area) {}

    // The button's click area.
    HitArea area() {
        return {area_name, button->rect, [this] { show_in_place_of(*shell, settings_screen, *view); }};
    }
    void draw() const { button->draw_box(); }

    Shell* shell;
    Screen& settings_screen;
    std::unique_ptr<TextBox> button;
    std::unique_ptr<View> view;
    std::string area_name;
};

}  // namespace qc
