#pragma once
// The red message in the middle of the main screen: a purchase refused, a
// problem the player should see. It stays for nine frames, counted by the
// main screen's step.
#include <memory>
#include <string>

#include "view/box_gui.h"
#include "view/canvas.h"

namespace qc {

// The red message stays for this many frames.
inline constexpr int kRedMessageFrames = 9;

struct RedMessage {
    explicit RedMessage(Canvas* on) : canvas(on) {}

    // Shows `message` in place of the one shown, drawn at once.
    void show(const std::string& message);
    // Counts one frame of the message, or ends it after its last.
    void step();
    // Draws the message while it is in this step's frame.
    void draw() const;

    Canvas* canvas;
    std::unique_ptr<TextBox> box;
    int frames = 0;        // frames the message has been shown
    bool showing = false;
    bool drawn = false;    // the message is in this step's frame (and the kept last frame)
};

}  // namespace qc
