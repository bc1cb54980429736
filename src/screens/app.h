#pragma once
// The app base: what the main screen needs to sell, lock and open an app, and
// the frame every app screen shows (paper, title, back arrow).
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/events.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

struct App {
    App(Shell* shell, std::string app_name, long long cost, long long level_needed = 0, bool purchased = false,
        bool active = false);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual void check_events(const Event& event) = 0;
    virtual void update_screen() = 0;
    // The main screen's frame while this app is open: its screen, and for
    // some apps a little more (see the overrides).
    virtual void frame() { update_screen(); }
    // Effects the app shows only in the extra frames of the main loop's wait
    // (a caret): whether one runs at `now`, and drawing it over the kept frame.
    virtual bool effects_running(double /*now*/) const { return false; }
    virtual void draw_effects(double /*now*/) {}

    // Whether typed text goes to this app now (then M types, it does not mute).
    virtual bool takes_typing() const { return false; }

    // Writes what the app keeps in files of its own, with the player's
    // progress: at every periodic save and at exit. Returns whether all of
    // it reached the disk (a failure is reported where it happens).
    virtual bool save_state() { return true; }
    // The figure the app adds to the left pane ("120 from stocks"), or none.
    // The pane follows it while the app is open; closed, it keeps what it showed last.
    virtual std::optional<std::string> pane_figure() const { return std::nullopt; }

    // Left click on the back arrow closes the screen: shared by every app.
    bool back_clicked(const Event& event) const;
    // Whether a left click at `p` would do something on this app's screen as
    // it is now (the pointer shows a hand there). The base knows the back arrow.
    virtual bool takes_click_at(SDL_Point p) const;

    Shell* shell;
    Settings* settings;
    std::string app_name;
    long long cost;
    long long level_needed;
    bool purchased;
    bool active;
    std::array<int, 4> app_area;
    std::unique_ptr<ImageBox> bg_img;
    std::unique_ptr<TextBox> title;
    std::unique_ptr<ImageBox> back_button;
};

}  // namespace qc
