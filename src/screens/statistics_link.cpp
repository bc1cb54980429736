/*
 * Pairs a "Statistics" button with the view it opens. Both are built in the constructor and owned
 * by the link, so each click shows the same view again, its figures refreshed by step().
 */
#include "screens/statistics_link.h"

namespace qc {

namespace {

// Left of the Controls button, on the same line.
constexpr int kButtonX = 430, kButtonW = 150, kButtonH = 36, kButtonSize = 24;

}  // namespace

StatisticsLink::StatisticsLink(Shell* shell, Screen& on, int top)
    : settings_screen(on),
      button(std::make_unique<TextBox>(shell, "Statistics",
                                       TextStyle{.x = kAppPane.x + kButtonX,
                                                 .y = top,
                                                 .w = kButtonW,
                                                 .h = kButtonH,
                                                 .font_size = kButtonSize,
                                                 .color = kWhite,
                                                 .background = kBlack,
                                                 .align = Align::Center})),
      view(std::make_unique<StatisticsScreen>(shell, on)) {}

HitArea StatisticsLink::area() {
    // The action keeps a pointer to this link, so the link must stay in place and alive as long as
    // the area is in use. When the settings screen has no holder, the click does nothing.
    return {"statistics", button->rect, [this] {
                if (Screen* shown_in = settings_screen.holder()) {
                    view->step();  // today's figures from its first frame
                    shown_in->show_panel(*view);
                }
            }};
}

// Draws the button alone; the view is drawn once it is shown.
void StatisticsLink::draw() const { button->draw_box(); }

}  // namespace qc
