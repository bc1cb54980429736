#pragma once
// The app registry: creates the apps once, in the order their data depends
// on, and lists them with their menu icons.
//
// Adding an app: write its class (an App), create it in Apps::Apps, and add
// its row to `menu` there: the main screen then sells, locks, opens (in its
// right pane) and draws it with the others, shows its left-pane figure and saves
// its state (App::pane_figure, App::save_state).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/keywords.h"
#include "screens/app.h"
#include "screens/shell.h"

namespace qc {

struct DoZizeApp;
struct LikeSubHackApp;
struct SettingsScreen;
struct StockApp;

// An app's place in the menu: its icon picture. The icons stand in the
// menu's places in the rows' order (AppMenu).
struct MenuRow {
    App* app;
    std::string icon;
};

// An app the game does not ship: made after the game's apps, with its menu
// row, and sold with them.
struct ExtraApp {
    std::function<std::unique_ptr<App>(Shell*)> make;
    std::string name;  // the name the list of bought apps stores
    std::string icon;
};
// The apps every Apps made from now on adds to the game's own (none: the
// game's own alone, as the game itself never calls it).
void use_added_apps(std::vector<ExtraApp> apps);

struct Apps {
    explicit Apps(Shell* shell);
    ~Apps();

    Shell* shell;
    // Today's keywords: the channel reads them at start, the booster picks and shows them.
    DailyKeywords keywords;
    std::unique_ptr<StockApp> stocks;
    std::unique_ptr<DoZizeApp> channel;  // the DoZize video channel
    std::unique_ptr<LikeSubHackApp> booster;  // the Sub and Like Hack booster (icon "hack")
    // The settings screen, opened from the menu's gear: not sold, no icon row.
    std::unique_ptr<SettingsScreen> settings_screen;
    // channel, booster, stock market, settings: the order their states are saved in
    std::vector<App*> apps;
    std::vector<MenuRow> menu;
    std::vector<std::unique_ptr<App>> extras;  // see ExtraApp
};

}  // namespace qc
