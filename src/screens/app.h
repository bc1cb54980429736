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

struct App : Screen {
    // Whether it is bought the model says (Progress::app_open).
    App(Shell* shell, std::string app_name, long long cost, long long level_needed);
    ~App() override;

    // An app stands in the main screen's right pane: it takes the events,
    // steps (a stock's chart opened by the step holds the rest of it), draws
    // and names its click areas as any screen does, while the main screen's
    // pass runs around it.
    Standing standing() const override { return {.right_pane = true, .beneath_runs = true}; }

    // The places of the app's screen that take a left click, as it is now.
    // The base lists the back arrow, which closes the app.
    HitAreas hit_areas() override;
    // Leaves the app (the back arrow; Escape in some): closed by the shell, as any screen.
    virtual void close();
    // A left click runs the areas at the pointer.
    void click(const Event& event);
    // Writes what the app keeps in files of its own, with the player's
    // progress: at every periodic save and at exit. Returns whether all of
    // it reached the disk (a failure is reported where it happens).
    virtual bool save_state() { return true; }
    // The figure the app adds to the left pane ("120 from stocks"), or none.
    // The pane follows it while the app is open; closed, it keeps what it showed last.
    virtual std::optional<std::string> pane_figure() const { return std::nullopt; }
    // What the app holds that a frame must leave alone, as text: a debug
    // build compares it before and after every frame.
    virtual std::string kept_state() const { return {}; }
    // Whether the player may open it without paying: the model's word (Progress::app_open).
    bool bought() const { return progress->app_open(app_name); }
    // Whether the main screen shows this app now.
    bool is_open() const { return shell->right_pane_screen() == this; }

    Shell* shell;
    Progress* progress;
    std::string app_name;
    long long cost;
    long long level_needed;
    SDL_Rect app_pane = kAppPane;  // where an app draws
    std::unique_ptr<ImageBox> paper;
    std::unique_ptr<TextBox> title;
    std::unique_ptr<ImageBox> back_button;
};

}  // namespace qc
