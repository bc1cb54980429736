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

    // The frame: false while the open app's frame waits for a screen opened
    // over it (a stock's chart); `finish_frame` draws the rest once it closed.
    bool update_screen();
    bool draw() override { return update_screen(); }
    bool finish_frame() override;
    bool frame_held() const override;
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
    bool error_drawn = false;  // the red message is in last_frame

    Shell* shell;
    std::unique_ptr<Apps> apps;
    Settings* settings;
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

    // While saves fail (a full disk): a sign in the right pane's bottom
    // corner, clear of every screen's widgets, naming the files the disk
    // refuses, until each is saved again.
    std::vector<std::string> unsaved;  // the paths it names
    std::vector<std::unique_ptr<TextBox>> unsaved_lines;
    SDL_Rect unsaved_rect{0, 0, 0, 0};

private:
    // A buy or an opening of the app at the menu's row `row`.
    void menu_click(App& app);
    // The frame after the open app's or the menu: the sign, the message, and
    // the copy the next wait's effects are drawn over.
    void end_frame();
    void draw_unsaved_sign();
    void draw_left_pane(double squash, int bear_lift, double flash);
    std::string figure_text(size_t k, const TextBox& shown) const;
};

}  // namespace qc
