/*
 * Shows a text at the frame's centre at once, then lets each step decide whether the following
 * draw repeats it, until the count runs out.
 */
#include "screens/red_message.h"

namespace qc {

void RedMessage::show(const std::string& message) {
    box = std::make_unique<TextBox>(canvas, message,
                                    TextStyle{.x = kFrameWidth / 2,
                                              .y = kFrameHeight / 2,
                                              .font_size = 30,
                                              .color = kErrorRed,
                                              .align = Align::Center});
    box->draw_box();
    showing = true;
}

void RedMessage::step() {
    drawn = false;
    // Steps 1 to 9 count up and leave it drawn; the tenth finds 9, zeroes the count and ends it.
    if (showing && frames < kRedMessageFrames) {
        ++frames;
        drawn = true;
    } else if (frames >= kRedMessageFrames) {
        frames = 0;
        showing = false;
    }
}

void RedMessage::draw() const {
    if (drawn && box) box->draw_box();
}

}  // namespace qc
