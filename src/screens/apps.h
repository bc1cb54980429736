#pragma once
// The app registry: creates the apps once, in the order their data depends
// on, and lists them with their menu icons.
//
// Adding an app: write its class (an App), create it in Apps::Apps, and add
// its row to `menu` there: the main screen then sells, locks, opens and
// draws it with the others.
#include <memory>
#include <string>
#include <vector>

#include "screens/app.h"
#include "screens/shell.h"

namespace qc {

struct DoZizeApp;
struct LikeSubHackApp;
struct SettingsScreen;
struct StockApp;

// An app's place in the menu: its icon picture and where the icon stands,
// as so many spacings and offsets from the pane's left edge.
struct MenuRow {
    App* app;
    std::string icon;
    int spacings;
    int offsets;
};

struct Apps {
    explicit Apps(Shell* shell);
    ~Apps();

    // The first open app in the registry's order, or none.
    App* open_app() const;

    Shell* shell;
    std::unique_ptr<StockApp> stocks;
    std::unique_ptr<DoZizeApp> channel;  // the DoZize video channel (icon "me_toob")
    std::unique_ptr<LikeSubHackApp> booster;  // the Sub and Like Hack booster (icon "hack")
    // The settings screen, opened from the menu's gear: not sold, no icon row.
    std::unique_ptr<SettingsScreen> settings_screen;
    // channel, booster, stock market, settings: the order events and frames reach them
    std::vector<App*> apps;
    std::vector<MenuRow> menu;
};

}  // namespace qc
