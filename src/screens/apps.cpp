#include "screens/apps.h"

#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "screens/settings_screen.h"

namespace qc {

namespace {

std::vector<ExtraApp>& extra_apps() {
    static std::vector<ExtraApp> added;
    return added;
}

}  // namespace

void use_added_apps(std::vector<ExtraApp> apps) {
    sell_only_the_game_apps();
    for (const ExtraApp& app : apps) also_sell(app.name);
    extra_apps() = std::move(apps);
}

Apps::Apps(Shell* main) : shell(main) {
    // The channel pushes the stocks of its videos' brands, so the market comes first.
    stocks = std::make_unique<StockApp>(shell);
    channel = std::make_unique<DoZizeApp>(shell, stocks.get(), keywords);
    booster = std::make_unique<LikeSubHackApp>(shell, keywords);
    // While the booster is open the channel's videos still come of age.
    booster->before_step = [videos = channel.get()] { videos->expire_video_and_reweigh_stocks(); };
    settings_screen = std::make_unique<SettingsScreen>(shell);
    apps = {channel.get(), booster.get(), stocks.get(), settings_screen.get()};
    // The icons are the pictures' file names in images/.
    menu = {{channel.get(), "me_toob"}, {booster.get(), "hack"}, {stocks.get(), "stock"}};
    for (const ExtraApp& extra : extra_apps()) {
        extras.push_back(extra.make(shell));
        apps.push_back(extras.back().get());
        menu.push_back({extras.back().get(), extra.icon});
    }
}

Apps::~Apps() = default;

}  // namespace qc
