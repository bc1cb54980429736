#pragma once
// The round end: the ten-text sequence that awards a golden quibbet, and the
// victory screen of the fifth. Both loop on their own until play resumes.
#include <memory>
#include <string>
#include <vector>

#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

struct RoundEnd {
    explicit RoundEnd(Shell* shell);
    ~RoundEnd();
    RoundEnd(const RoundEnd&) = delete;
    RoundEnd& operator=(const RoundEnd&) = delete;

    // Resets the statistics, then shows the sequence or the victory screen;
    // returns once play may resume, with `game_running` set again.
    void end_screen();
    void check_end_events();
    void golden_end();
    // The sequence's widgets, built once the window is open.
    void build_end_widgets();
    // Whether a left click at `p` would do something on the round-end screen shown now.
    bool end_takes_click_at(SDL_Point p) const;

    Shell* shell;
    bool end_screen_running = false;
    bool golden_run = false;

    std::unique_ptr<ImageBox> next_btn;
    std::unique_ptr<TextBox> skip_btn;
    // The golden quibbet shown under the texts that award it (5 and 8).
    std::unique_ptr<ImageBox> award_pic;
    int page = 0;  // the text shown; "Skip" sets it to 100
    std::vector<std::string> txts;
    std::vector<std::unique_ptr<TextBox>> txt_boxes;

    // The victory screen's widgets, made each time it opens.
    std::unique_ptr<TextBox> golden_txt;
    std::unique_ptr<ImageBox> gold_quibbet;
    double golden_opened = 0;  // when the victory screen opened (its sparkle burst follows)

    // Whether the text shown now awards the golden quibbet.
    bool shows_award() const { return page == 5 || page == 8; }
    // The victory screen's frame at `now`: the picture, the text, and during
    // the burst the sparkles; the same frame before and after the burst.
    void draw_victory_frame(double now);
    // Whether the sparkle burst is on at `now`.
    bool sparkles_running(double now) const;

private:
    void compose_golden_texts();
    void finish_sequence();
    void pace_still_screen();
};

}  // namespace qc
