#include "screens/round_end.h"

#include <string>

#include "platform/paths.h"

namespace qc {

RoundEnd::RoundEnd(Shell* shell) : m(shell) {}

RoundEnd::~RoundEnd() = default;

void RoundEnd::pace_still_screen() {
    // Nothing moves on these screens: redrawing them as fast as the machine
    // allows only kept a core busy.
    clock().sleep_ms(20);
}

void RoundEnd::build_end_widgets() {
    const int w = m->stgs.screen_width, h = m->stgs.screen_height;
    next_btn = std::make_unique<ImageBox>(m, picture_path("next_arrow"), 86, 80, w / 2 - 43, h - 100);
    skip_btn = std::make_unique<TextBox>(m, "Skip", 0, 0, kBlack, kOffWhite, w - 43, h - 110, 40, true,
                                         "right");
    txts = {"Well,",
            "Here we are.",
            "You won [part of] the game.",
            "You're probably wondering what will happen next...",
            "Unless you done this before.",
            "You get a GOLDEN QUIBBET!",
            "Golden quibbets are the real prize.",
            "",
            "",
            "Good luck!"};
    for (const auto& t : txts)
        txt_boxes.push_back(std::make_unique<TextBox>(m, t, 0, 0, kBlack, kWhite, w / 2, h / 2, 40,
                                                      false, "center"));
    compose_golden_texts();
}

void RoundEnd::compose_golden_texts() {
    const long long next = m->stgs.golden_quibbets + 1;
    txts[7] = "Get to 5 golden quibbets to REALLY win the game! (you have " + std::to_string(next) + ")";
    txts[8] = "For all your efforts, we'll award you " + std::to_string(next * 5000) + " quibbets.";
    txt_boxes[7]->prep_msg(txts[7]);
    txt_boxes[8]->prep_msg(txts[8]);
}

void RoundEnd::end_screen() {
    // The new round begins on a black window; the next frame shows it.
    SDL_FillRect(m->screen, nullptr, SDL_MapRGB(m->screen->format, 0, 0, 0));
    m->stgs.reset_stats(true);
    if (m->stgs.golden_quibbets + 1 >= 5) {
        golden_end();
        return;
    }
    compose_golden_texts();
    end_screen_running = true;
    while (end_screen_running) {
        check_end_events();
        SDL_FillRect(m->screen, nullptr, SDL_MapRGB(m->screen->format, 0, 0, 0));
        if (i < 10) {
            txt_boxes[static_cast<size_t>(i)]->draw_box();
        } else {
            finish_sequence();
            return;
        }
        next_btn->draw_image();
        skip_btn->draw_box();
        m->present();
        pace_still_screen();
    }
}

void RoundEnd::finish_sequence() {
    end_screen_running = false;
    m->stgs.game_running = true;
    m->stgs.quibbets += (m->stgs.golden_quibbets + 1) * 5000;
    m->stgs.golden_quibbets += 1;
    m->stgs.save_stats();
    i = 0;
}

void RoundEnd::check_end_events() {
    Event event;
    while (poll_event(event)) {
        if (event.kind == EventKind::Quit) {
            // Leaving during the sequence still pays out the finished round.
            finish_sequence();
            m->exit();
        }
        if (event.kind == EventKind::MouseDown && event.button == 1) {
            const SDL_Point pos = mouse_position();
            if (rect_contains(next_btn->rect, pos)) i += 1;
            if (rect_contains(skip_btn->msg_image_rect, pos)) i = 100;
        }
    }
}

void RoundEnd::golden_end() {
    const int w = m->stgs.screen_width, h = m->stgs.screen_height;
    golden_txt = std::make_unique<TextBox>(m, "YOU WON!! (click quibbet to restart)", 0, 0, kBlack,
                                           kWhite, w / 2, h / 2 - 200, 40, false, "center");
    gold_quibbet = std::make_unique<ImageBox>(m, picture_path("golden_quibbet"), 450, 450, w / 2 - 225, h / 2 - 225);
    m->stgs.golden_quibbets = 0;
    m->stgs.save_stats();
    golden_run = true;
    while (golden_run) {
        Event event;
        while (poll_event(event)) {
            if (event.kind == EventKind::Quit) {
                golden_run = false;
                SDL_DestroyWindow(m->window);
                m->window = nullptr;
                m->screen = nullptr;
                throw ExitRequest{0};  // saved on entry
            }
            if (left_click_in(event, gold_quibbet->rect)) {
                golden_run = false;
                m->stgs.game_running = true;
                // Events that came with the winning click are dropped with it.
                SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
                return;
            }
        }
        gold_quibbet->draw_image();
        golden_txt->draw_box();
        m->present();
        pace_still_screen();
    }
}

}  // namespace qc
