/*
 * Plays the finished round's texts one page at a time, then pays its award. begin resets the round
 * and readies the texts; after that clicks only move `page`, and step acts on it, playing a new
 * page's sound or, past the last page, paying out and closing the screen. The golden quibbet is
 * added at the payout and not in begin, so until then the texts and the bonus both work with the
 * count plus one.
 */
#include "screens/round_end.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "screens/sound_choice.h"
#include "view/canvas.h"
#include "view/effects.h"
#include "view/frame_output.h"

namespace qc {

RoundEnd::RoundEnd(Shell* owner) : shell(owner) {
    const int w = kFrameWidth, h = kFrameHeight;
    next_btn = std::make_unique<ImageBox>(shell, picture_path("next_arrow"), SDL_Rect{w / 2 - 43, h - 100, 86, 80});
    // Under the centred text (a line of size 30 about h / 2), clear of it and of the arrow.
    award_pic =
        std::make_unique<ImageBox>(shell, picture_path("golden_quibbet"), SDL_Rect{w / 2 - 50, h / 2 + 45, 100, 100});
    skip_btn = std::make_unique<TextBox>(
        shell, "Skip",
        TextStyle{.x = w - 43, .y = h - 110, .font_size = 30, .color = kOffWhite, .align = Align::Right});
    // The two empty texts, 7 and 8, hold places so that `page` indexes the boxes directly;
    // compose_golden_texts fills them once the boxes exist.
    line_texts = {"Well,",
            "Here we are.",
            "You won [part of] the game.",
            "You're probably wondering what will happen next...",
            "Unless you done this before.",
            "You get a GOLDEN QUIBBET!",
            "Golden quibbets are the real prize.",
            "",
            "",
            "Good luck!"};
    for (const auto& t : line_texts)
        txt_boxes.push_back(std::make_unique<TextBox>(shell, t,
                                                      TextStyle{.x = w / 2,
                                                                .y = h / 2,
                                                                .font_size = 30,
                                                                .color = kWhite,
                                                                .background = kBlack,
                                                                .align = Align::Center}));
    compose_golden_texts();
}

RoundEnd::~RoundEnd() = default;

// Counts the quibbet about to be won: with 2 owned, the texts say 3 and name golden_bonus(3), the
// same sum finish_sequence pays.
void RoundEnd::compose_golden_texts() {
    const long long next = shell->progress.golden_quibbets + 1;
    line_texts[7] = "Get to " + std::to_string(kGoldenQuibbetsToWin) + " golden quibbets to REALLY win the game! (you have " +
              std::to_string(next) + ")";
    line_texts[8] = "For all your efforts, we'll award you " + shell->number(golden_bonus(next)) + " quibbets.";
    txt_boxes[7]->prep_msg(line_texts[7]);
    txt_boxes[8]->prep_msg(line_texts[8]);
}

bool RoundEnd::begin() {
    shell->progress.reset_round(true);
    // On a win the sequence is not readied and the golden count is left as it was; the caller
    // takes over from here.
    if (wins_the_game(shell->progress.golden_quibbets + 1)) return true;
    compose_golden_texts();
    end_screen_running = true;
    // No page has this number, so the first step plays the first page's sound.
    sounded = -1;
    return false;
}

void RoundEnd::step() {
    // Must come before the frame is drawn: draw indexes the ten boxes by `page` unchecked, and a
    // click may have left it at 10 or 100.
    if (page >= 10) {
        finish_sequence();
        shell->close(*this);
        return;
    }
    if (page != sounded) play_sound(shows_award() ? Sound::GoldenAward : Sound::RoundEndPage);
    sounded = page;
}

bool RoundEnd::draw() const {
    // A still screen: its frames are the same, and nothing is drawn again.
    FrameDrawing drawing(shell->surface);
    fill_rect(shell->surface, nullptr, kBlack);
    txt_boxes[static_cast<size_t>(page)]->draw_box();
    if (shows_award()) award_pic->draw_image();
    next_btn->draw_image();
    skip_btn->draw_box();
    return true;
}

int RoundEnd::pause_after_frame_ms() const { return kStillScreenPauseMs; }

void RoundEnd::finish_sequence() {
    end_screen_running = false;
    shell->progress.game_running = true;
    // The bonus is worked out before the count goes up; the other way round it would be one
    // quibbet too high. The save comes after both, so it holds them together.
    shell->progress.earn(golden_bonus(shell->progress.golden_quibbets + 1));
    shell->progress.golden_quibbets += 1;
    shell->progress.save();
    page = 0;
}

HitAreas RoundEnd::hit_areas() {
    return {{"next", next_btn->rect, [this] { page += 1; }},
            {"skip", skip_btn->msg_image_rect, [this] { page = 100; }}};
}

void RoundEnd::handle(const Event& event) {
    if (event.kind == EventKind::Quit) {
        // Leaving during the sequence still pays out the finished round.
        finish_sequence();
        shell->request_exit();
        return;
    }
    click_at(hit_areas(), event);
    if (event.kind == EventKind::KeyDown && event.key == SDLK_m) toggle_sound(*shell);
}

}  // namespace qc
