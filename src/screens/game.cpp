#include "screens/game.h"

#include <algorithm>

#include "platform/system.h"
#include "screens/settings_screen.h"
#include "screens/sound_choice.h"
#include "model/rules.h"
#include "view/canvas.h"
#include "view/frame_output.h"

namespace qc {

Game::Game(Shell* main)
    : shell(main),
      apps(std::make_unique<Apps>(main)),
      progress(&main->progress),
      last_audience_step(clock().now()),
      algo(std::make_unique<Algorithm>(progress)),
      red_message(main),
      left(main, *this, last_frame, red_message, apps->apps),
      menu(main, *apps, red_message),
      save_sign(main) {}

Game::~Game() = default;

void Game::step() {
    Screen* open = pane();
    // A step that a stock's chart held goes on with the open app's rows.
    if (!(open && open->step_held())) step_left_pane();
    if (open) {
        open->step();
        if (open->step_held()) return;
    }
    // Above the gear, so the way to the settings stays open.
    save_sign.update({kFrameWidth, menu.gear->rect.y});
    red_message.step();
}

void Game::step_left_pane() {
    left.show_bear_level();
    menu.step();
    if (clock().now() - last_audience_step >= 1.0) {
        audience_step();
        last_audience_step = clock().now();
    }
    progress->update_pps_value();
    // The pane's figures as they stand before the open app's step: its
    // figure follows the app's changes a frame later.
    left.update_counters();
}

bool Game::draw() const {
    // Idle, a frame is mostly the last one again: only what differs is drawn.
    FrameDrawing drawing(shell->surface);
    left.draw();
    if (Screen* open = pane()) open->draw();
    else if (menu.no_app_open) menu.draw();
    else if (right_pane_blank) fill_rect(shell->surface, &kAppPane, kBlack);
    // else: the right pane keeps the previous frame's picture until the next event.
    save_sign.draw();
    red_message.draw();
    // The effects of the next wait are drawn over this frame; its copy is
    // kept no longer than they run (a large window's is tens of MB).
    if (effects_running(clock().now())) keep_effects_area();
    else last_frame.drop();
    return true;
}

Effects Game::effects(double now) const {
    const Effects own = left.moving_effects(now) ? Effects::Moving : Effects::None;
    return pane() ? std::max(own, pane()->effects(now)) : own;
}

void Game::stop_effects() {
    left.stop_effects();
    last_frame.drop();
}

void Game::step_effects(double now) {
    // An effect that began without a click (the caret), or an app opened
    // since the frame was kept: what the player sees now is kept.
    const std::optional<SDL_Rect> area = effects_area();
    if (!last_frame.holds(shell->surface, area ? &*area : nullptr)) keep_effects_area();
    left.drop_finished_floaters(now);
    if (Screen* open = pane()) open->step_effects(now);
}

std::optional<SDL_Rect> Game::effects_area() const {
    // The copy kept is as large as the effects running (at 4K the whole
    // frame's is 30 MB): an open app's alone (the channel's caret) draw in
    // its own part, the left pane's in the pane, the two at once anywhere.
    const Screen* open = pane();
    const double now = clock().now();
    if (!open || !open->effects_running(now)) return kLeftPane;
    if (left.moving_effects(now)) return std::nullopt;
    return open->effects_area();
}

void Game::keep_effects_area() const {
    const std::optional<SDL_Rect> area = effects_area();
    last_frame.keep(shell->surface, area ? &*area : nullptr);
}

void Game::draw_effect_frame(double now) const {
    SDL_Surface* screen = shell->surface;
    const PaneMotion motion = left.motion_at(now);
    const SDL_Rect left_pane = kLeftPane, app_pane = kAppPane;
    // The last effect frame drew only within the panes of its effects: those
    // come back as kept, but for a left pane drawn again whole (on its own fill).
    if (!motion.under_way) last_frame.put_back(screen, &left_pane);
    if (pane()) last_frame.put_back(screen, &app_pane);
    SDL_SetClipRect(screen, &left_pane);
    if (motion.under_way) {
        left.draw(motion);
        red_message.draw();
    }
    left.draw_floaters(now);
    SDL_SetClipRect(screen, nullptr);
    if (Screen* open = pane()) {
        SDL_SetClipRect(screen, &app_pane);
        open->draw_effect_frame(now);
        SDL_SetClipRect(screen, nullptr);
    }
}

void Game::audience_step() {
    // One outcome of the draw, whichever, brings the view.
    if (random().uniform(0, kViewChanceOneIn - 1) != 1) return;
    VideoMap& videos = progress->videos.posted;
    if (videos.empty()) return;
    const auto k = random().uniform(0, static_cast<long long>(videos.size()) - 1);
    algo->add_view(videos[static_cast<size_t>(k)].second);
}

void Game::waited() { progress->earn_income(clock().now()); }

// ---------------------------------------------------------------- input

void Game::handle(const Event& event) {
    right_pane_blank = false;
    if (event.kind == EventKind::Quit) {
        shell->request_exit();
        return;
    }
    // M mutes and unmutes, unless it is typed into a video's text.
    if (event.kind == EventKind::KeyDown && event.key == SDLK_m && !(pane() && pane()->takes_typing()))
        toggle_sound(*shell);
    // A game file dropped anywhere imports: the settings, where its question and its outcome
    // show, open in the right pane to take it.
    if (event.kind == EventKind::Drop && pane() != apps->settings_screen.get()) menu.open(*apps->settings_screen);
    if (Screen* open = pane()) {
        open->handle(event);
        menu.no_app_open = false;
        // Left (Escape, the back arrow): the focus waits on the place that
        // opened it, where the next key shows it.
        if (!pane())
            if (std::optional<std::string> opener = menu.opener_of(*open)) focus_request_ = FocusRequest{*opener, true};
    } else {
        menu.no_app_open = true;
    }
    check_mouse(event);
    if (menu.no_app_open && event.kind == EventKind::KeyDown) check_keydown(event);
}

void Game::check_mouse(const Event& event) { click_at(hit_areas(menu.no_app_open, event.at), event); }

namespace {
constexpr int kLeftPaneIndex = 0, kRightPaneIndex = 1;
}  // namespace

HitAreas Game::hit_areas(bool with_menu, SDL_Point at) {
    HitAreas areas = with_menu ? menu.hit_areas() : HitAreas{};
    for (HitArea& area : areas) area.pane = kRightPaneIndex;
    for (HitArea& area : left.hit_areas(at)) {
        area.pane = kLeftPaneIndex;
        areas.push_back(std::move(area));
    }
    return areas;
}

HitAreas Game::hit_areas() {
    Screen* open = pane();
    HitAreas areas = hit_areas(!open);
    if (open)
        for (HitArea& area : open->hit_areas()) {
            area.pane = kRightPaneIndex;
            areas.push_back(std::move(area));
        }
    return areas;
}

void Game::check_keydown(const Event& event) {
    if (event.key == SDLK_F11) shell->request_exit();
}

}  // namespace qc
