#pragma once
// The main screen: the left pane, the app menu or the open app on the right
// pane, the red message and the failing-save sign, each a part of its own.
// The screen runs the pass: it hands the events to its parts, earns during
// the wait, steps the audience and its parts, and draws their frame.
#include <SDL.h>

#include <memory>
#include <string>

#include "model/algorithm.h"
#include "platform/events.h"
#include "screens/app_menu.h"
#include "screens/apps.h"
#include "screens/left_pane.h"
#include "screens/red_message.h"
#include "screens/save_sign.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/effects.h"

namespace qc {

struct Game final : Screen {
    explicit Game(Shell* shell);
    ~Game() override;

    // The pass's changes: the left pane's (the bear, the help note, the
    // audience, the income), the open app's, the sign's and the red message's.
    void step() override;
    // Held while the open app's step waits for a screen opened by it (a stock's chart).
    bool step_held() const override { return panel() && panel()->step_held(); }
    bool draw() override;
    void display_error(const std::string& message) { red_message.show(message); }
    void audience_step();  // once a second: maybe one view of a random video
    // The pass waits 100 ms before each frame, and what the wait earns.
    int wait_before_frame_ms() const override { return 100; }
    void waited() override;

    void handle(const Event& event) override;
    void check_mouse(const Event& event);
    void check_keydown(const Event& event);
    // Opens an app (or the settings) as the right pane's panel.
    void open_panel(Screen& app) { menu.open(app); }

    // Whether a left click at `p` would do something now: the left pane's
    // quibbet and bear, and the open panel or the menu.
    bool takes_click_at(SDL_Point p) override;
    // The places that take a left click: with `with_menu` the menu's Help,
    // icons and gear, then the left pane's quibbet and bear. A click at `at` runs them.
    HitAreas hit_areas(bool with_menu, SDL_Point at = {0, 0});
    // All of them now: the left pane's, and the menu's or the open panel's.
    HitAreas hit_areas() override;
    bool uses_key(SDL_Keycode key) const override { return panel() && panel()->uses_key(key); }
    std::optional<std::string> take_focus_request() override {
        return panel() ? panel()->take_focus_request() : std::nullopt;
    }

    // ---- game feel: effects shown only in the extra frames of the wait ----
    // Whether any effect still moves at `now`.
    bool effects_running(double now) const override;
    // Whether one of them moves (and needs frames within the wait).
    bool moving_effects(double now) const override { return left.moving_effects(now); }
    // The first effect of a wait is drawn over the frame the player sees now.
    void begin_effects() override;
    // Draws one effect frame over the kept copy of the last frame.
    void draw_effect_frame(double now) override;
    // Drops every effect (the round end leaves the main screen).
    void stop_effects();

    KeptFrame last_frame;  // the last frame the game drew, as shown

    Shell* shell;
    std::unique_ptr<Apps> apps;
    Progress* progress;
    double last_audience_step = 0;  // when the audience last stepped
    std::unique_ptr<Algorithm> algo;

    RedMessage red_message;
    LeftPane left;
    AppMenu menu;
    // While saves fail: the sign in the right pane's bottom corner, clear of
    // every screen's widgets.
    SaveSign save_sign;

private:
    // The left pane's part of the step, before the open app's.
    void step_left_pane();
};

}  // namespace qc
