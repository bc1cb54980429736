/*
 * Builds the Controls view together with its button, and keeps both for as long as the link lives.
 * A click on the button hands the view by reference to whatever holds the settings screen, so the
 * link must outlive the showing.
 */
#include "screens/controls_link.h"

namespace qc {

namespace {

// Right of the settings' keys, in the pane's empty corner.
constexpr int kButtonX = 600, kButtonW = 150, kButtonH = 36;

}  // namespace

ControlsLink::ControlsLink(Shell* shell, Screen& on, int top)
    : settings_screen(on),
      button(std::make_unique<TextBox>(shell, "Controls",
                                       TextStyle{.x = kAppPane.x + kButtonX,
                                                 .y = top,
                                                 .w = kButtonW,
                                                 .h = kButtonH,
                                                 .font_size = 24,
                                                 .color = kWhite,
                                                 .background = kBlack,
                                                 .align = Align::Center})),
      view(std::make_unique<ControlsScreen>(shell, on)) {}

HitArea ControlsLink::area() {
    // The handler keeps a pointer to this link, so the link must stay where it is while the area
    // is in use.
    return {"controls", button->rect, [this] {
                // Without a holder there is nowhere to show the view, and the click does nothing.
                if (Screen* shown_in = settings_screen.holder()) shown_in->show_panel(*view);
            }};
}

void ControlsLink::draw() const { button->draw_box(); }

}  // namespace qc
