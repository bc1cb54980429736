#pragma once
// The main screen's menu of apps, on the right pane while no app is open:
// an icon per app with its lock and the level it needs until it is bought,
// the Help link (and where the help page is, once no browser opened it), and
// the gear that opens the settings, with its badge while the sound is off.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/app.h"
#include "screens/apps.h"
#include "screens/red_message.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"

namespace qc {

// Where the menu's icon number `index` (in the order of the registry's menu
// rows) stands; GameError past the places the menu has.
SDL_Rect menu_icon_place(size_t index);

struct AppMenu {
    // The menu opens its apps and the settings in the right pane.
    AppMenu(Shell* shell, Apps& apps, RedMessage& message);

    // The note of where the help page is, once the browser did not open it.
    void step();
    void draw() const;
    // Help, the apps' icons (each named by its app) and the gear.
    HitAreas hit_areas();
    // Opens an app (or the settings) in the right pane: the menu takes no
    // event until the next one after it closed.
    void open(Screen& app);
    // The name of the menu's place that opens `shown` (its app's icon, the gear), if one does.
    std::optional<std::string> opener_of(const Screen& shown) const;

    // Where the help page is, at the foot of the menu, once no browser opened it.
    void help_unavailable();
    std::string help_note_text() const;  // its lines, joined by a space

    // No app (nor the settings) was open at the last event: the menu is drawn and takes clicks.
    bool no_app_open = true;

    Shell* shell;
    Apps& apps;
    RedMessage& message;

    std::unique_ptr<ImageBox> paper;
    std::unique_ptr<TextBox> title;
    std::unique_ptr<TextBox> help_btn;
    std::vector<std::unique_ptr<TextBox>> help_note;
    std::vector<std::unique_ptr<ImageBox>> app_buttons;  // the registry's menu rows, in order
    std::vector<std::unique_ptr<ImageBox>> locks;
    std::vector<std::unique_ptr<TextBox>> level_locks;
    // The way to the settings screen, in the paper's bottom right corner,
    // with the badge on it while the sound is off.
    std::unique_ptr<ImageBox> gear;
    std::unique_ptr<ImageBox> muted_badge;

private:
    void make_icons();
    // Opens a bought app; buys an unbought one (buy_app in the model) and
    // opens it, or says in red why not.
    void buy_or_open(App& app);
    void refuse(const std::string& why);
};

}  // namespace qc
