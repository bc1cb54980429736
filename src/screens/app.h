#pragma once
// The app base: what the main screen needs to sell, lock and open an app, and
// the frame every app screen shows (paper, title, back arrow).
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/events.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

struct App {
    App(Shell* shell, std::string app_name, long long cost, long long level_needed);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual void check_events(const Event& event) = 0;
    virtual void update_screen() = 0;
    // The main screen's frame while this app is open: its screen, and for
    // some apps a little more (see the overrides).
    virtual void frame() { update_screen(); }
    // Whether the frame waits for a screen opened over it (a stock's chart),
    // and its rest, drawn once that screen closed.
    virtual bool frame_held() const { return false; }
    virtual void finish_frame() {}
    // Effects the app shows only in the extra frames of the main loop's wait
    // (a caret): whether one runs at `now`, and drawing it over the kept frame.
    virtual bool effects_running(double /*now*/) const { return false; }
    virtual void draw_effects(double /*now*/) {}

    // Whether typed text goes to this app now (then M types, it does not mute).
    virtual bool takes_typing() const { return false; }

    // The places of the app's screen that take a left click, as it is now.
    // The base lists the back arrow, which closes the app.
    virtual HitAreas hit_areas();
    // Leaves the app (the back arrow; Escape in some).
    virtual void close() { active = false; }
    // A left click runs the areas at the pointer.
    void click(const Event& event);
    // Whether a left click at `p` would do something (the pointer shows a hand there).
    bool takes_click_at(SDL_Point p) { return area_at(hit_areas(), p) != nullptr; }
    // Writes what the app keeps in files of its own, with the player's
    // progress: at every periodic save and at exit. Returns whether all of
    // it reached the disk (a failure is reported where it happens).
    virtual bool save_state() { return true; }
    // The figure the app adds to the left pane ("120 from stocks"), or none.
    // The pane follows it while the app is open; closed, it keeps what it showed last.
    virtual std::optional<std::string> pane_figure() const { return std::nullopt; }

    Shell* shell;
    Settings* settings;
    std::string app_name;
    long long cost;
    long long level_needed;
    bool purchased = false;
    bool active = false;
    SDL_Rect app_pane;
    std::unique_ptr<ImageBox> bg_img;
    std::unique_ptr<TextBox> title;
    std::unique_ptr<ImageBox> back_button;
};

}  // namespace qc
