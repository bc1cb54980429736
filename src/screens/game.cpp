#include "screens/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "platform/browser.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "model/purchases.h"
#include "model/rules.h"
#include "platform/sound.h"
#include "screens/apps/dozize_app.h"
#include "screens/apps/stock_app.h"
#include "screens/settings_screen.h"
#include "view/frame_output.h"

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

// The feel of a click: how long each effect lasts (s).
constexpr double kFloatTime = 0.6, kSquashTime = 0.15, kBounceTime = 0.35, kFlashTime = 0.5;
constexpr Color kFloatColor{150, 70, 0};  // dark enough on the quibbet and on the pane
constexpr Color kGold{255, 200, 40};

// Said in the menu, at its foot, with the page's full path on a line of its
// own: the player can open it by hand.
constexpr const char* kNoBrowser = "Cannot open a web browser: the help page is";
// The red message stays for this many frames.
constexpr int kErrorMessageFrames = 9;
constexpr int kHelpNoteBottom = 75, kHelpNoteLine = 24, kHelpNoteMargin = 15, kHelpNoteFont = 20;

}  // namespace

std::string quibbets_count_text(const Num& quibbets) {
    const double q = quibbets.value();
    const double millions = q / 1000000.0;
    const std::string s = format_real(round_places(millions, 6));
    if (q >= 1000000 && s.size() >= 7) return format_real(round_places(millions, 3)) + "mil. quibbets";
    return (quibbets.real ? whole_text(q) : std::to_string(quibbets.i)) + " quibbets";
}

void share_line(TextBox& first, const std::string& first_text, TextBox& second, const std::string& second_text,
                int right) {
    // Each may take what the other leaves, and at least half: however long
    // the numbers grow, the two never overlap.
    constexpr int kGap = 10;
    const int span = right - first.rect.x - kGap, half = span / 2;
    first.room = std::max(half, span - second.natural_width(second_text));
    second.room = std::max(span - half, span - first.natural_width(first_text));
    first.prep_msg(first_text);
    second.prep_msg(second_text);
}

Game::Game(Shell* main) : shell(main), save_sign(main) {
    apps = std::make_unique<Apps>(shell);
    settings = &shell->settings;
    app_pane = shell->app_pane;
    start_t = clock().now();

    const int left = app_pane.x, right = right_of(app_pane);
    const int sw = settings->screen_width, sh = settings->screen_height;
    help_btn = std::make_unique<TextBox>(shell, "Help", TextStyle{.x = right - 120, .y = 20, .font_size = 30});
    algo = std::make_unique<Algorithm>(settings);
    bg_img = std::make_unique<ImageBox>(shell, picture_path("paper_texture"), app_pane);
    title_img = std::make_unique<TextBox>(
        shell, "Apps", TextStyle{.x = app_pane.x + app_pane.w / 2, .y = 40, .font_size = 30, .align = Align::Center});
    quibbet_button =
        std::make_unique<ImageBox>(shell, picture_path("quibbet"), SDL_Rect{0, 0, shell->left_pane.w, sh / 2});
    bear_button = std::make_unique<ImageBox>(shell, bear_picture(settings->level), SDL_Rect{0, sh / 2, 400, 300});
    quibbet_counter =
        std::make_unique<TextBox>(shell, "", TextStyle{.font_size = 30, .color = kWhite, .background = kBlack});
    pps_counter = std::make_unique<TextBox>(shell, "", TextStyle{.y = sh / 2 - 30, .font_size = 20});
    bear_fed_counter = std::make_unique<TextBox>(
        shell, "", TextStyle{.y = 300, .font_size = 30, .color = kWhite, .background = kBlack});
    bear_lvl_counter =
        std::make_unique<TextBox>(shell, "", TextStyle{.x = 5, .y = sh - 30, .font_size = 20, .color = kWhite});
    bear_feed_cost_count = std::make_unique<TextBox>(
        shell, "", TextStyle{.x = left, .y = 570, .font_size = 20, .color = kWhite, .align = Align::Right});
    for (App* app : apps->apps)
        if (app->pane_figure()) figure_apps.push_back(app);
    quibbets_stock = std::make_unique<TextBox>(shell, figure_apps.empty() ? "" : *figure_apps[0]->pane_figure(),
                                               TextStyle{.x = 400, .y = 270, .font_size = 20, .align = Align::Right});
    for (size_t k = 1; k < figure_apps.size(); ++k)
        figure_lines.push_back(std::make_unique<TextBox>(
            shell, *figure_apps[k]->pane_figure(),
            TextStyle{.x = 5, .y = static_cast<int>(15 + 30 * k), .font_size = 20, .color = kWhite}));
    for (TextBox* counter : {quibbet_counter.get(), pps_counter.get(), bear_fed_counter.get(), bear_lvl_counter.get(),
                             bear_feed_cost_count.get(), quibbets_stock.get()})
        counter->set_tabular(true);
    for (const auto& line : figure_lines) line->set_tabular(true);
    // The right pane is drawn over anything past the left pane's edge.
    quibbet_counter->room = bear_fed_counter->room = left;

    // The menu: one icon per row of the registry's table, each with its lock
    // and the level it needs while unbought.
    const int scale = 2, size = sh / 5, offset = sw / 15, spacing = (sw / 80) * scale + size / 2;
    for (const MenuRow& row : apps->menu) {
        const int x = left + spacing * row.spacings + offset * row.offsets;
        app_buttons.push_back(
            std::make_unique<ImageBox>(shell, picture_path(row.icon), SDL_Rect{x, spacing, size, size}));
        locks.push_back(std::make_unique<ImageBox>(shell, picture_path("lock"), SDL_Rect{x, spacing, size, size}));
        level_locks.push_back(std::make_unique<TextBox>(
            shell, "lvl " + std::to_string(row.app->level_needed),
            TextStyle{
                .x = x + size / 2, .y = spacing + size / 2, .font_size = 20, .color = kWhite, .align = Align::Center}));
    }
    gear = std::make_unique<ImageBox>(shell, picture_path("gear"), SDL_Rect{right - 60, sh - 60, 44, 44});
    muted_badge = std::make_unique<ImageBox>(shell, picture_path("muted_badge"), SDL_Rect{right - 70, sh - 68, 24, 24});
}

Game::~Game() = default;

void Game::step() {
    Screen* open = panel();
    // A step that a stock's chart held goes on with the open app's rows.
    if (!(open && open->step_held())) step_left_pane();
    if (open) {
        open->step();
        if (open->step_held()) return;
    }
    // Above the gear, so the way to the settings stays open.
    save_sign.update({settings->screen_width, gear->rect.y});
    // The red message stays for its frames, counted here, one a step.
    error_drawn = false;
    if (error_showing && error_frames < kErrorMessageFrames) {
        ++error_frames;
        error_drawn = true;
    } else if (error_frames >= kErrorMessageFrames) {
        error_frames = 0;
        error_showing = false;
    }
}

void Game::step_left_pane() {
    Progress& s = *settings;
    bear_button->image_str = bear_picture(s.level);
    bear_button->reload_img();
    if (opener_failed()) help_unavailable();

    if (clock().now() - start_t >= 1.0) {
        audience_step();
        start_t = clock().now();
    }
    s.update_pps_value();

    // The pane's figures as they stand before the open app's step: its
    // figure follows the app's changes a frame later.
    quibbet_counter->prep_msg(quibbets_count_text(s.quibbets));
    bear_fed_counter->prep_msg("Bear has been fed " + std::to_string(s.t_bear_fed) + " times");
    const int pane = app_pane.x;
    share_line(*pps_counter, std::to_string(s.pps) + " pps", *quibbets_stock, figure_text(0, *quibbets_stock), pane);
    for (size_t k = 1; k < figure_apps.size(); ++k)
        figure_lines[k - 1]->prep_msg(figure_text(k, *figure_lines[k - 1]));
    share_line(*bear_lvl_counter, "Level " + std::to_string(s.level) + " Bear", *bear_feed_cost_count,
               "Bear needs " + std::to_string(s.bear_feed_cost) + " quibbets", pane);
}

bool Game::draw() {
    // Idle, a frame is mostly the last one again: only what differs is drawn.
    FrameDrawing drawing(shell->screen);
    draw_left_pane(0, 0, 0);
    if (Screen* open = panel()) {
        open->draw();
    } else if (menu_ready) {
        bg_img->draw_image();
        help_btn->draw_box();
        for (const auto& line : help_note) line->draw_box();
        title_img->draw_box();
        for (size_t k = 0; k < app_buttons.size(); ++k) {
            app_buttons[k]->draw_image();
            if (!apps->menu[k].app->purchased) {
                locks[k]->draw_image();
                level_locks[k]->draw_box();
            }
        }
        gear->draw_image();
        if (!shell->prefs.sound_on) muted_badge->draw_image();
    }
    // else: the right pane keeps the previous frame's picture until the next event.
    save_sign.draw();
    if (error_drawn) error_msg->draw_box();
    // The effects of the next wait are drawn over this frame; its copy is
    // kept no longer than they run (a large window's is tens of MB).
    if (effects_running(clock().now())) last_frame.keep(shell->screen);
    else last_frame.drop();
    return true;
}

std::string Game::figure_text(size_t k, const TextBox& shown) const {
    if (k >= figure_apps.size() || !figure_apps[k]->is_open()) return std::string(shown.shown_text());
    return figure_apps[k]->pane_figure().value_or("");
}

void Game::draw_left_pane(double squash, int bear_lift, double flash) {
    SDL_Rect left_pane = shell->left_pane;
    fill_rect(shell->screen, &left_pane, kPaneColor);
    if (squash > 0) {
        // Wider and lower, standing on the same ground.
        const SDL_Rect& r = quibbet_button->rect;
        const int w = static_cast<int>(std::lround(r.w * (1 + 0.06 * squash)));
        const int h = static_cast<int>(std::lround(r.h * (1 - 0.10 * squash)));
        draw_faded(quibbet_button->picture(), shell->screen, {r.x + (r.w - w) / 2, r.y + r.h - h, w, h}, 255);
    } else {
        quibbet_button->draw_image();
    }
    if (bear_lift > 0) {
        // The bear's scene jumps, its floor stays.
        const SDL_Rect& r = bear_button->rect;
        SDL_Rect clip;
        SDL_GetClipRect(shell->screen, &clip);
        SDL_Rect inside;
        SDL_IntersectRect(&clip, &r, &inside);
        SDL_SetClipRect(shell->screen, &inside);
        SDL_Rect up{r.x, r.y - bear_lift, r.w, r.h};
        blit(bear_button->picture(), nullptr, shell->screen, up);
        SDL_Rect floor_src{0, r.h - bear_lift, r.w, bear_lift}, floor_dst{r.x, r.y + r.h - bear_lift, r.w, bear_lift};
        blit(bear_button->picture(), &floor_src, shell->screen, floor_dst);
        SDL_SetClipRect(shell->screen, &clip);
    } else {
        bear_button->draw_image();
    }
    if (flash > 0) {
        // The bear's art is a whole scene: the glow lights it rather than hiding behind it.
        const SDL_Rect& r = bear_button->rect;
        draw_glow(shell->screen, {r.x + r.w / 2, r.y + r.h / 2}, r.h / 2 + 40, kGold, 0.6 * flash);
    }
    for (TextBox* counter : {quibbet_counter.get(), pps_counter.get(), bear_fed_counter.get(), bear_lvl_counter.get(),
                             bear_feed_cost_count.get(), quibbets_stock.get()})
        counter->draw_box();
    for (const auto& line : figure_lines) line->draw_box();
}

bool Game::effects_running(double now) const {
    return (panel() && panel()->effects_running(now)) || moving_effects(now);
}

bool Game::moving_effects(double now) const {
    return !floaters.empty() || progress(now, squash_start, kSquashTime) < 1 ||
           progress(now, bounce_start, kBounceTime) < 1 || progress(now, flash_start, kFlashTime) < 1;
}

void Game::begin_effects() {
    if (!last_frame.valid) last_frame.keep(shell->screen);
}

void Game::stop_effects() {
    floaters.clear();
    squash_start = bounce_start = flash_start = -1e9;
    last_frame.drop();
}

void Game::draw_effect_frame(double now) {
    std::erase_if(floaters, [&](const Floater& f) { return progress(now, f.start, kFloatTime) >= 1; });
    const double ps = progress(now, squash_start, kSquashTime);
    const double pb = progress(now, bounce_start, kBounceTime);
    const double pf = progress(now, flash_start, kFlashTime);
    const bool squashing = ps >= 0 && ps < 1, bouncing = pb >= 0 && pb < 1, flashing = pf >= 0 && pf < 1;
    const SDL_Rect left_pane = shell->left_pane;
    // The last effect frame drew only within the panes of its effects: those
    // come back as kept, but for a left pane drawn again whole (on its own fill).
    if (!(squashing || bouncing || flashing)) last_frame.put_back(shell->screen, &left_pane);
    if (panel()) last_frame.put_back(shell->screen, &app_pane);
    SDL_SetClipRect(shell->screen, &left_pane);
    if (squashing || bouncing || flashing) {
        // Each answers at once: the squash snaps in and eases out, the bounce
        // leaves the ground on the first frame.
        draw_left_pane(squashing ? 1 - ps : 0,
                       bouncing ? static_cast<int>(std::lround(14 * std::sin(std::numbers::pi * (0.2 + 0.8 * pb)))) : 0,
                       flashing ? 1 - pf : 0);
        if (error_drawn && error_msg) error_msg->draw_box();
    }
    for (const Floater& f : floaters) {
        const double p = std::max(0.0, progress(now, f.start, kFloatTime));
        const int rise = static_cast<int>(std::lround(70 * (1 - (1 - p) * (1 - p))));
        const Uint8 alpha = static_cast<Uint8>(std::lround(255 * (p < 0.5 ? 1 : 2 * (1 - p))));
        draw_faded(f.text.get(), shell->screen, {f.at.x - f.text->w / 2, f.at.y - f.text->h - rise, f.text->w, f.text->h},
                   alpha);
    }
    SDL_SetClipRect(shell->screen, nullptr);
    if (Screen* open = panel()) {
        const SDL_Rect pane = app_pane;
        SDL_SetClipRect(shell->screen, &pane);
        open->draw_effect_frame(now);
        SDL_SetClipRect(shell->screen, nullptr);
    }
}

void Game::help_unavailable() {
    std::string page = kHelpPage;
    try {
        page = working_directory() + "/" + kHelpPage;
    } catch (const GameError&) {
        // A working folder that cannot be named (removed under the game): the
        // page's place within it is still the best the player can be told.
    }
    // Not the message line: across the left pane it would stand on the black
    // counters, where red cannot be read.
    std::fprintf(stderr, "quibbet-clicker: %s %s\n", kNoBrowser, page.c_str());
    help_note.clear();
    // At the foot of the menu, left of the gear: clear of the icons.
    const int right = gear->rect.x - kHelpNoteMargin;
    for (const std::string& line : {std::string(kNoBrowser), page}) {
        const int y = app_pane.h - kHelpNoteBottom + kHelpNoteLine * static_cast<int>(help_note.size());
        auto box = std::make_unique<TextBox>(
            shell, line,
            TextStyle{.x = right, .y = y, .font_size = kHelpNoteFont, .color = kErrorRed, .align = Align::Right});
        box->room = right - app_pane.x - kHelpNoteMargin;  // a long path is drawn smaller, never past the pane
        box->prep_msg(line);
        help_note.push_back(std::move(box));
    }
}

std::string Game::help_note_text() const {
    std::string out;
    for (const auto& line : help_note) out += (out.empty() ? "" : " ") + line->msg;
    return out;
}

void Game::display_error(const std::string& message) {
    error_msg = std::make_unique<TextBox>(shell, message,
                                          TextStyle{.x = settings->screen_width / 2,
                                                    .y = settings->screen_height / 2,
                                                    .font_size = 30,
                                                    .color = kErrorRed,
                                                    .align = Align::Center});
    error_msg->draw_box();
    error_showing = true;
}

void Game::audience_step() {
    // One outcome of the draw, whichever, brings the view.
    if (random().uniform(0, kViewChanceOneIn - 1) != 1) return;
    VideoMap& videos = settings->videos.posted;
    if (videos.empty()) return;
    const auto k = random().uniform(0, static_cast<long long>(videos.size()) - 1);
    algo->add_view(videos[static_cast<size_t>(k)].second);
}

void Game::waited() { settings->earn(static_cast<double>(settings->pps) / 10.0); }

// ---------------------------------------------------------------- input

void Game::handle(const Event& event) {
    if (event.kind == EventKind::Quit) {
        shell->request_exit();
        return;
    }
    // M mutes and unmutes, unless it is typed into a video's text.
    if (event.kind == EventKind::KeyDown && event.key == SDLK_m && !(panel() && panel()->takes_typing()))
        toggle_sound(*shell);
    if (Screen* open = panel()) {
        open->handle(event);
        menu_ready = false;
    } else {
        menu_ready = true;
    }
    check_mouse(event);
    if (menu_ready && event.kind == EventKind::KeyDown) check_keydown(event);
}

void Game::check_mouse(const Event& event) { click_at(hit_areas(menu_ready, event.at), event); }

HitAreas Game::hit_areas(bool menu, SDL_Point at) {
    HitAreas areas;
    if (menu) {
        areas.push_back({"help", help_btn->msg_image_rect, [this] {
                             if (!open_url(help_page_url(working_directory()))) help_unavailable();
                         }});
        for (size_t k = 0; k < app_buttons.size(); ++k)
            // Named by the app, as the player reads it under the icon's lock.
            areas.push_back({apps->menu[k].app->app_name, app_buttons[k]->rect,
                             [this, app = apps->menu[k].app] { menu_click(*app); }});
        areas.push_back({kSettingsArea, gear->rect, [this] { open_panel(*apps->settings_screen); }});
    }
    areas.push_back({"quibbet", quibbet_button->rect, [this, at] {
                         reward_quibbets(settings->quibbets_per_click);
                         play_sound(Sound::Click);
                         click_feedback(settings->quibbets_per_click, at);
                     }});
    areas.push_back({"bear", bear_button->rect, [this] { bear_clicked(); }});
    return areas;
}

HitAreas Game::hit_areas() {
    Screen* open = panel();
    HitAreas areas = hit_areas(!open);
    if (open)
        for (HitArea& area : open->hit_areas()) areas.push_back(std::move(area));
    return areas;
}

void Game::menu_click(App& app) {
    Progress& s = *settings;
    if (app.purchased) {
        open_panel(app);
        return;
    }
    if (!s.can_pay(app.cost)) {
        const std::string missing = whole_text((Num(app.cost) - s.quibbets).value());
        display_error("You need " + missing + " quibbets to buy " + app.app_name + ".");
        play_sound(Sound::Refused);
        return;
    }
    if (s.level < app.level_needed) {
        display_error("You need to be at level " + std::to_string(app.level_needed) + " to buy " + app.app_name + ".");
        play_sound(Sound::Refused);
        return;
    }
    app.purchased = true;
    s.pay(app.cost);
    s.purchased_apps.push_back(app.app_name);
    open_panel(app);
    play_sound(Sound::BuyApp);
}

void Game::open_panel(Screen& app) {
    show_panel(app);
    menu_ready = false;
}

bool Game::takes_click_at(SDL_Point p) {
    Screen* open = panel();
    return area_at(hit_areas(!open), p) || (open && open->takes_click_at(p));
}

void Game::check_keydown(const Event& event) {
    if (event.key == SDLK_F11) shell->request_exit();
}

void Game::reward_quibbets(const Num& amount) { settings->earn(amount); }

void Game::click_feedback(long long amount, SDL_Point at) {
    if (shell->prefs.reduced_motion) return;
    begin_effects();
    const double now = clock().now();
    squash_start = now;
    std::string text = std::to_string(amount);
    text.insert(text.begin(), '+');
    const SDL_Color c{Uint8(kFloatColor[0]), Uint8(kFloatColor[1]), Uint8(kFloatColor[2]), 255};
    if (SurfacePtr s = render_text(shared_font(40), text, c, nullptr, true)) floaters.push_back({std::move(s), at, now});
}

void Game::bear_clicked() {
    Progress& s = *settings;
    const Feeding outcome = feed_bear(s);
    if (outcome.ends_round) {
        drop_panel();  // the round end follows this pass, over the menu
        s.game_running = false;
    }
    if (!outcome.fed) {
        const std::string missing = whole_text((Num(s.bear_feed_cost) - s.quibbets).value());
        display_error("You need " + missing + " more quibbets to do that.");
        play_sound(Sound::Refused);
    }
    if (outcome.levelled_up) {
        bear_button->image_str = bear_picture(s.level);
        bear_button->reload_img();
        play_sound(Sound::LevelUp);
    } else if (outcome.fed) {
        play_sound(Sound::Feed);
    }
    // Reduced motion: the frame as it is drawn, without the bounce and the glow.
    if (shell->prefs.reduced_motion) return;
    if (outcome.fed) {
        begin_effects();
        bounce_start = clock().now();
    }
    if (outcome.levelled_up) flash_start = clock().now();
}

}  // namespace qc
