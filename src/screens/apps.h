#pragma once
// The app base (the common frame of every app screen) and the app registry.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "view/box_gui.h"
#include "platform/platform.h"

namespace qc {

struct Main;
struct Settings;
struct DoZizeApp;
struct LikeSubHackApp;
struct StockApp;

struct App {
    App(Main* m, std::string app_name, long long cost, long long level_needed = 0, bool purchased = false,
        bool active = false);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual void check_events(const Event& event) = 0;
    virtual void update_screen() = 0;

    // Left click on the back arrow closes the screen: shared by every app.
    bool back_clicked(const Event& event) const;

    Main* m;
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

struct Apps {
    explicit Apps(Main* m);
    ~Apps();

    Main* m;
    std::unique_ptr<StockApp> stocks;
    std::unique_ptr<DoZizeApp> me_toob;
    std::unique_ptr<LikeSubHackApp> hack;
    std::vector<App*> apps;  // channel, booster, stock market
};

}  // namespace qc
