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
    explicit RoundEnd(Shell* m);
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

    Shell* m;
    bool end_screen_running = false;
    bool golden_run = false;

    std::unique_ptr<ImageBox> next_btn;
    std::unique_ptr<TextBox> skip_btn;
    int i = 0;  // the text shown; "Skip" sets it to 100
    std::vector<std::string> txts;
    std::vector<std::unique_ptr<TextBox>> txt_boxes;

    // The victory screen's widgets, made each time it opens.
    std::unique_ptr<TextBox> golden_txt;
    std::unique_ptr<ImageBox> gold_quibbet;

private:
    void compose_golden_texts();
    void finish_sequence();
    void pace_still_screen();
};

}  // namespace qc
