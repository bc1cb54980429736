#pragma once
// The round end: the ten-text sequence that awards a golden quibbet, a
// screen on the shell's stack over the main screen, closing when play resumes.
#include <memory>
#include <string>
#include <vector>

#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

// The ten texts, stepped through with the arrow or skipped; the fifth and
// the eighth show the golden quibbet they award.
struct RoundEnd final : Screen {
    // Builds the widgets: the window must be open.
    explicit RoundEnd(Shell* shell);
    ~RoundEnd() override;
    RoundEnd(const RoundEnd&) = delete;
    RoundEnd& operator=(const RoundEnd&) = delete;

    // The round's end: resets the statistics on a black window. True when
    // this was the fifth golden quibbet (the victory screen follows instead);
    // otherwise the sequence is ready to be shown from its first text.
    bool begin();

    void handle(const Event& event) override;
    // The page's sound once; past the last page, the award and back to play.
    void step() override;
    bool draw() const override;
    // A black screen between black bars.
    Standing standing() const override { return {.bar_color = kBlack}; }
    // The arrow and "Skip".
    HitAreas hit_areas() override;
    int pause_after_frame_ms() const override;

    Shell* shell;
    bool end_screen_running = false;

    std::unique_ptr<ImageBox> next_btn;
    std::unique_ptr<TextBox> skip_btn;
    // The golden quibbet shown under the texts that award it (5 and 8).
    std::unique_ptr<ImageBox> award_pic;
    int page = 0;  // the text shown; "Skip" sets it to 100
    std::vector<std::string> line_texts;
    std::vector<std::unique_ptr<TextBox>> txt_boxes;

    // Whether the text shown now awards the golden quibbet.
    bool shows_award() const { return page == 5 || page == 8; }

private:
    void compose_golden_texts();
    // Pays the round out and hands back to play.
    void finish_sequence();
    int sounded = -1;  // the text whose sound was played
};

}  // namespace qc
