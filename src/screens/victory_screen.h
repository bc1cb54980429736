#pragma once
// The victory screen of the fifth golden quibbet: a screen on the shell's
// stack over the main screen, closing when play starts afresh.
#include <memory>

#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

// The fifth golden quibbet: the picture, its text and a burst of sparkles;
// a click on the picture starts the game afresh.
struct VictoryScreen final : Screen {
    // Builds the widgets: the window must be open.
    explicit VictoryScreen(Shell* shell);

    // Shows the victory from now: the golden count starts again, saved at once.
    void begin();

    void handle(const Event& event) override;
    bool draw() const override;
    Standing standing() const override { return {.bar_color = kBlack}; }
    // The golden quibbet, which starts the game afresh.
    HitAreas hit_areas() override;
    int pause_after_frame_ms() const override;

    Shell* shell;
    std::unique_ptr<TextBox> golden_txt;
    std::unique_ptr<ImageBox> gold_quibbet;
    double golden_opened = 0;  // when the victory screen opened (its sparkle burst follows)

    // The victory screen's frame at `now`: the picture, the text, and during
    // the burst the sparkles; the same frame before and after the burst.
    void draw_victory_frame(double now) const;
    // Whether the sparkle burst is on at `now`.
    bool sparkles_running(double now) const;

private:
    bool closing = false;
};

}  // namespace qc
