#pragma once
// The main screen: the left pane, the app menu or the open app on the right
// pane, the red message and the failing-save sign, each a part of its own.
// The screen runs the pass: it hands the events to its parts, earns during
// the wait, steps the audience and its parts, and draws their frame.
#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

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

// The wait of each pass before its frame.
inline constexpr int kPassWaitMs = 100;

struct Game final : Screen {
    explicit Game(Shell* shell);
    ~Game() override;

    // The pass's changes: the left pane's (the bear, the help note, the
    // audience, the income), the open app's, the sign's and the red message's.
    void step() override;
    // The screen shown in the right pane (an app, the settings), or none: the menu.
    Screen* pane() const { return shell->right_pane_screen(); }
    // Held while the open app's step waits for a screen opened by it (a stock's chart).
    bool step_held() const override { return pane() && pane()->step_held(); }
    bool draw() const override;
    void display_error(const std::string& message) { red_message.show(message); }
    void audience_step();  // once a second: maybe one view of a random video
    // The pass waits 100 ms before each frame, and what the wait earns.
    Standing standing() const override { return {.wait_before_frame_ms = kPassWaitMs}; }
    void waited() override;

    void handle(const Event& event) override;
    void check_mouse(const Event& event);
    void check_keydown(const Event& event);

    // The places that take a left click: with `with_menu` the menu's Help,
    // icons and gear, then the left pane's quibbet and bear. A click at `at` runs them.
    HitAreas hit_areas(bool with_menu, SDL_Point at = {0, 0});
    // All of them now: the left pane's, and the menu's or the right pane screen's.
    HitAreas hit_areas() override;
    bool uses_key(SDL_Keycode key) const override { return pane() && pane()->uses_key(key); }
    // The right pane screen's, or where the focus goes once it closed: the
    // menu's place that opened it.
    std::optional<FocusRequest> take_focus_request() override {
        return pane() ? pane()->take_focus_request() : std::exchange(focus_request_, std::nullopt);
    }

    // ---- game feel: effects shown only in the extra frames of the wait ----
    // The left pane's moving effects, and the right pane screen's (a caret).
    Effects effects(double now) const override;
    // The "+N" that are over go before each effect frame.
    void step_effects(double now) override;
    // Draws one effect frame over the kept copy of the last frame.
    void draw_effect_frame(double now) const override;
    // The left pane; all of the frame while an app is open (its pane has effects too).
    std::optional<SDL_Rect> effects_area() const override;
    // Drops every effect (the round end leaves the main screen).
    void stop_effects();

    // The last frame the game drew, as shown: a copy of the frame its draw keeps.
    mutable KeptFrame last_frame;
    // Keeps of the frame as it stands what the effect frames draw on.
    void keep_effects_area() const;
    // The play that comes back after the round-end sequence begins on a
    // black window, as the sequence did: the right pane stays black until
    // the menu or an app is drawn there.
    bool right_pane_blank = false;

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
    std::optional<FocusRequest> focus_request_;
    // The left pane's part of the step, before the open app's.
    void step_left_pane();
};

}  // namespace qc
