#pragma once
// The main screen: the left pane (quibbet, bear, counters), the app menu, the
// error message, input dispatch and the bear's progression.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/algorithm.h"
#include "platform/events.h"
#include "platform/sdl_session.h"
#include "platform/system.h"
#include "screens/apps.h"
#include "screens/save_sign.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"
#include "view/effects.h"

namespace qc {

// "1234567 quibbets" or "1.235mil. quibbets".
std::string quibbets_count_text(const Num& quibbets);

// Two counters on one line of a pane: `first` from its left edge, `second`
// ending at `right`; prepares both with their texts, each fitted to its share.
void share_line(TextBox& first, const std::string& first_text, TextBox& second, const std::string& second_text,
                int right);

struct Game final : Screen {
    explicit Game(Shell* shell);
    ~Game() override;

    // The pass's changes: the left pane's (the bear, the help note, the
    // audience, the income), the open app's, the sign's and the red message's.
    void step() override;
    // Held while the open app's step waits for a screen opened by it (a stock's chart).
    bool step_held() const override { return panel() && panel()->step_held(); }
    bool draw() override;
    void display_error(const std::string& message);
    void audience_step();  // once a second: maybe one view of a random video
    // The pass waits 100 ms before each frame, and what the wait earns.
    int wait_before_frame_ms() const override { return 100; }
    void waited() override;

    void handle(const Event& event) override;
    void check_mouse(const Event& event);
    void check_keydown(const Event& event);
    void reward_quibbets(const Num& amount);
    // The answer a click on the quibbet sees at once: "+N" and a squash.
    void click_feedback(long long amount, SDL_Point at);
    // Feeds the bear (feed_bear in the model) and shows the outcome: the
    // message and sound of a refusal, the new level's picture, the sounds
    // and the effects.
    void bear_clicked();
    // Opens an app (or the settings) as the right pane's panel: the menu
    // takes no event until the next one after it closed.
    void open_panel(Screen& app);

    // Whether a left click at `p` would do something now: the left pane's
    // quibbet and bear, and the open panel or the menu.
    bool takes_click_at(SDL_Point p) override;
    // The places that take a left click: the left pane's quibbet and bear,
    // and with `menu` the menu's Help, icons and gear. A click at `at` runs them.
    HitAreas hit_areas(bool menu, SDL_Point at = {0, 0});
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
    bool moving_effects(double now) const override;
    // The first effect of a wait is drawn over the frame the player sees now.
    void begin_effects() override;
    // Draws one effect frame over the kept copy of the last frame.
    void draw_effect_frame(double now) override;
    // Drops every effect (the round end leaves the main screen).
    void stop_effects();

    struct Floater {  // "+N" rising from where the quibbet was clicked
        SurfacePtr text;
        SDL_Point at;
        double start;
    };
    std::vector<Floater> floaters;
    double squash_start = -1e9, bounce_start = -1e9, flash_start = -1e9;
    KeptFrame last_frame;  // the last frame the game drew, as shown
    bool error_drawn = false;  // the red message is in this step's frame (and last_frame)

    Shell* shell;
    std::unique_ptr<Apps> apps;
    Progress* settings;
    SDL_Rect app_pane;
    int error_frames = 0;  // frames the red message has been shown
    bool error_showing = false;
    std::unique_ptr<TextBox> error_msg;
    // No panel was open at the last event: the menu is drawn and takes clicks.
    bool menu_ready = true;
    double start_t = 0;
    std::unique_ptr<Algorithm> algo;

    std::unique_ptr<TextBox> help_btn;
    // Where the help page is, at the foot of the menu, once no browser opened it.
    std::vector<std::unique_ptr<TextBox>> help_note;
    void help_unavailable();
    std::string help_note_text() const;  // its lines, joined by a space
    std::unique_ptr<ImageBox> bg_img;
    std::unique_ptr<TextBox> title_img;
    std::unique_ptr<ImageBox> quibbet_button;
    std::unique_ptr<ImageBox> bear_button;
    std::unique_ptr<TextBox> quibbet_counter;
    std::unique_ptr<TextBox> pps_counter;
    std::unique_ptr<TextBox> bear_fed_counter;
    std::unique_ptr<TextBox> bear_lvl_counter;
    std::unique_ptr<TextBox> bear_feed_cost_count;
    std::unique_ptr<TextBox> quibbets_stock;  // the first app's figure, on the pps line
    // The apps with a left-pane figure, in the registry's order, and the
    // lines under the quibbets of all but the first.
    std::vector<App*> figure_apps;
    std::vector<std::unique_ptr<TextBox>> figure_lines;
    std::vector<std::unique_ptr<ImageBox>> app_buttons;  // the registry's menu rows, in order
    std::vector<std::unique_ptr<ImageBox>> locks;
    std::vector<std::unique_ptr<TextBox>> level_locks;
    // The menu's way to the settings screen, in the paper's bottom right
    // corner, with the badge on it while the sound is off.
    std::unique_ptr<ImageBox> gear;
    std::unique_ptr<ImageBox> muted_badge;

    // While saves fail: the sign in the right pane's bottom corner, clear of
    // every screen's widgets.
    SaveSign save_sign;

private:
    // A buy or an opening of the app at the menu's row `row`.
    void menu_click(App& app);
    // The left pane's part of the step, before the open app's.
    void step_left_pane();
    void draw_left_pane(double squash, int bear_lift, double flash);
    std::string figure_text(size_t k, const TextBox& shown) const;
};

}  // namespace qc
