#include "screens/game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/stock_app.h"

namespace qc {

namespace {


// Python-style round(x, places): correctly rounded from the double's exact value.
double round_places(double x, int places) {
    // From 2^52 on every double is whole: nothing to round, and the printed
    // digits would not fit the buffer.
    if (!(std::fabs(x) < 0x1p52)) return x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, x);
    return std::strtod(buf, nullptr);
}

std::string bear_picture(long long level) { return picture_path("bear" + std::to_string(level)); }

// Short enough for one line of the window at the error message's size.
constexpr const char* kNoBrowser = "Cannot open a web browser: the help page is images/help.html";

}  // namespace

std::string quibbets_count_text(const Num& quibbets) {
    const double q = quibbets.value();
    const double millions = q / 1000000.0;
    const std::string s = format_real(round_places(millions, 6));
    if (q >= 1000000 && s.size() >= 7) return format_real(round_places(millions, 3)) + "mil. quibbets";
    return (quibbets.real ? whole_text(q) : std::to_string(quibbets.i)) + " quibbets";
}

Game::Game(Shell* main) : m(main) {
    apps = std::make_unique<Apps>(m);
    settings = &m->stgs;
    app_area = m->app_area;
    start_t = clock().now();

    const int left = app_area[0], right = app_area[2];
    const int sw = settings->screen_width, sh = settings->screen_height;
    help_btn = std::make_unique<TextBox>(m, "Help", 0, 0, kBlack, kBlack, right - 120, 20, 40, true, "left");
    algo = std::make_unique<Algorithm>(settings);
    bg_img = std::make_unique<ImageBox>(m, picture_path("paper_texture"), 800, 600, left, 0);
    title_img = std::make_unique<TextBox>(m, "Apps", 0, 0, kBlack, kBlack, right - left, 40, 40, true, "center");
    quibbet_button = std::make_unique<ImageBox>(m, picture_path("quibbet"), m->quibbet_area[2], sh / 2, 0, 0);
    bear_button = std::make_unique<ImageBox>(m, bear_picture(settings->level), 400, 300, 0, sh / 2);
    quibbet_counter = std::make_unique<TextBox>(m, "", 0, 0, kBlack, kWhite, 0, 0, 40, false, "left");
    pps_counter = std::make_unique<TextBox>(m, "", 0, 0, kBlack, kBlack, 0, sh / 2 - 30, 30, true, "left");
    bear_fed_counter = std::make_unique<TextBox>(m, "", 0, 0, kBlack, kWhite, 0, 300, 40, false, "left");
    bear_lvl_counter = std::make_unique<TextBox>(m, "", 0, 0, kBlack, kWhite, 5, sh - 30, 30, true, "left");
    bear_feed_cost_count = std::make_unique<TextBox>(m, "", 0, 0, kBlack, kWhite, left, 570, 30, true, "right");
    quibbets_stock = std::make_unique<TextBox>(m, std::to_string(stock_profit()) + " from stocks", 0, 0, kBlack,
                                               kBlack, 400, 270, 30, true, "right");
    for (TextBox* counter : {quibbet_counter.get(), pps_counter.get(), bear_fed_counter.get(), bear_lvl_counter.get(),
                             bear_feed_cost_count.get(), quibbets_stock.get()})
        counter->set_tabular(true);

    // The menu: one icon per row of the registry's table, each with its lock
    // and the level it needs while unbought.
    const int scale = 2, size = sh / 5, offset = sw / 15, spacing = (sw / 80) * scale + size / 2;
    for (const MenuRow& row : apps->menu) {
        const int x = left + spacing * row.spacings + offset * row.offsets;
        app_buttons.push_back(std::make_unique<ImageBox>(m, picture_path(row.icon), size, size, x, spacing, row.app));
        locks.push_back(std::make_unique<ImageBox>(m, picture_path("lock"), size, size, x, spacing));
        level_locks.push_back(std::make_unique<TextBox>(m, "lvl " + std::to_string(row.app->level_needed), 0, 0,
                                                        kBlack, kWhite, x + size / 2, spacing + size / 2, 30, true,
                                                        "center"));
    }
}

Game::~Game() = default;

long long Game::stock_profit() const { return apps->stocks->get_stock_val() - settings->stock_buy_price; }

void Game::update_screen() {
    Settings& s = *settings;
    bear_button->image_str = bear_picture(s.level);
    bear_button->reload_img();
    if (opener_failed()) report_problem(kNoBrowser);

    if (clock().now() - start_t >= 1.0) {
        algorithm();
        start_t = clock().now();
    }
    s.update_pps_value();

    SDL_Rect left_pane{m->quibbet_area[0], m->quibbet_area[1], m->quibbet_area[2], m->quibbet_area[3]};
    SDL_FillRect(m->screen, &left_pane,
                 SDL_MapRGB(m->screen->format, Uint8(kPaneColor[0]), Uint8(kPaneColor[1]), Uint8(kPaneColor[2])));
    quibbet_button->draw_image();
    bear_button->draw_image();

    quibbet_counter->prep_msg(quibbets_count_text(s.quibbets));
    quibbet_counter->draw_box();
    pps_counter->prep_msg(std::to_string(s.pps) + " pps");
    pps_counter->draw_box();
    bear_fed_counter->prep_msg("Bear has been fed " + std::to_string(s.t_bear_fed) + " times");
    bear_fed_counter->draw_box();
    bear_lvl_counter->prep_msg("Level " + std::to_string(s.level) + " Bear");
    bear_lvl_counter->draw_box();
    bear_feed_cost_count->prep_msg("Bear needs " + std::to_string(s.bear_feed_cost) + " quibbets");
    bear_feed_cost_count->draw_box();
    if (apps->stocks->active) quibbets_stock->prep_msg(std::to_string(stock_profit()) + " from stocks");
    quibbets_stock->draw_box();

    if (App* app = apps->open_app()) {
        app->frame();
    } else if (active) {
        bg_img->draw_image();
        help_btn->draw_box();
        title_img->draw_box();
        for (size_t k = 0; k < app_buttons.size(); ++k) {
            app_buttons[k]->draw_image();
            if (!std::get<App*>(app_buttons[k]->app)->purchased) {
                locks[k]->draw_image();
                level_locks[k]->draw_box();
            }
        }
    }
    // else: the right pane keeps the previous frame's picture until the next event.

    if (error_msg_active && error <= 8) {
        ++error;
        error_msg->draw_box();
    } else if (error > 8) {
        error = 0;
        error_msg_active = false;
    }
    m->present();
}

void Game::display_error(const std::string& message) {
    error_msg = std::make_unique<TextBox>(m, message, 0, 0, kBlack, kErrorRed, settings->screen_width / 2,
                                          settings->screen_height / 2, 40, true, "center");
    error_msg->draw_box();
    error_msg_active = true;
}

void Game::algorithm() {
    if (random().uniform(0, 10) != 1) return;
    VideoMap& videos = apps->me_toob->video_dict;
    if (videos.empty()) return;
    const auto k = random().uniform(0, static_cast<long long>(videos.size()) - 1);
    algo->algorithm(videos[static_cast<size_t>(k)].second);
}

void Game::quibbets_ps() {
    clock().sleep_ms(100);
    settings->quibbets += static_cast<double>(settings->pps) / 10.0;
}

// ---------------------------------------------------------------- input

void Game::check_inputs() {
    Event event;
    while (poll_event(event)) {
        if (event.kind == EventKind::Quit) m->exit();
        if (App* open_app = apps->open_app()) {
            open_app->check_events(event);
            active = false;
        } else {
            active = true;
        }
        if (event.kind == EventKind::MouseDown) check_mouse(event, mouse_position());
        if (active && event.kind == EventKind::KeyDown) check_keydown(event);
    }
}

void Game::check_mouse(const Event& event, SDL_Point pos) {
    if (event.button != 1) return;
    Settings& s = *settings;
    if (active) {
        if (rect_contains(help_btn->msg_image_rect, pos) && !open_url(help_page_url(working_directory())))
            report_problem(kNoBrowser);
        for (const auto& icon : app_buttons) {
            if (!rect_contains(icon->rect, pos)) continue;
            App& app = *std::get<App*>(icon->app);
            if (app.purchased) {
                app.active = true;
                active = false;
                break;
            }
            if (s.can_pay(app.cost)) {
                if (s.level >= app.level_needed) {
                    app.purchased = true;
                    s.pay(app.cost);
                    s.purchased_apps.push_back(app.app_name);
                    app.active = true;
                    active = false;
                    break;
                }
                display_error("You need to be at level " + std::to_string(app.level_needed) + " to buy " +
                              app.app_name + ".");
            } else {
                const std::string missing = whole_text((Num(app.cost) - s.quibbets).value());
                display_error("You need " + missing + " quibbets to buy " + app.app_name + ".");
            }
        }
    }
    if (rect_contains(quibbet_button->rect, pos)) reward_quibbets(s.quibbets_per_click);
    if (rect_contains(bear_button->rect, pos)) {
        feed_bear();
        check_level_up();
    }
}

void Game::check_keydown(const Event& event) {
    if (event.key == SDLK_F11) m->exit();
}

void Game::reward_quibbets(const Num& amount) { settings->quibbets += amount; }

void Game::feed_bear() {
    Settings& s = *settings;
    if (s.pay(s.bear_feed_cost)) {
        s.t_bear_fed += 1;
        s.bear_feed_cost = add_capped(s.bear_feed_cost, s.bear_feed_cost / 15);
        if (s.t_bear_fed >= 110) {
            for (App* app : apps->apps) app->active = false;
            s.game_running = false;
        }
    } else {
        const std::string missing = whole_text((Num(s.bear_feed_cost) - s.quibbets).value());
        display_error("You need " + missing + " more quibbets to do that.");
    }
}

void Game::check_level_up() {
    Settings& s = *settings;
    if (s.t_bear_fed >= s.level_up && s.level < 10) {
        s.level += 1;
        s.level_up += 10;
        s.quibbets_per_click += s.level;
        bear_button->image_str = bear_picture(s.level);
        bear_button->reload_img();
    }
}

}  // namespace qc
