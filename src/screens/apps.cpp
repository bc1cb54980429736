#include "screens/apps.h"

#include <algorithm>

#include "screens/apps/dozize_app.h"
#include "screens/apps/like_sub_hack_app.h"
#include "screens/apps/stock_app.h"
#include "shell/main.h"

namespace qc {

App::App(Main* main, std::string name, long long price, long long level, bool bought, bool open)
    : m(main),
      settings(&main->stgs),
      app_name(std::move(name)),
      cost(price),
      level_needed(level),
      purchased(bought),
      active(open),
      app_area(main->app_area) {
    const auto& bought_apps = settings->purchased_apps;
    if (std::find(bought_apps.begin(), bought_apps.end(), app_name) != bought_apps.end()) purchased = true;
    bg_img = std::make_unique<ImageBox>(m, "images/paper_texture.png", 800, 600, app_area[0], 0);
    title = std::make_unique<TextBox>(m, app_name, 0, 0, Color{0, 0, 0}, Color{200, 6, 16},
                                      app_area[2] - app_area[0], 40, 40, true, "center");
    back_button = std::make_unique<ImageBox>(m, "images/back_arrow.png", 40, 40, app_area[0] + 5, 20);
}

App::~App() = default;

bool App::back_clicked(const Event& event) const {
    return event.kind == EventKind::MouseDown && event.button == 1 &&
           rect_contains(back_button->rect, mouse_position());
}

Apps::Apps(Main* main) : m(main) {
    // The channel pushes the stocks of its videos' brands, so the market comes first.
    stocks = std::make_unique<StockApp>(m);
    me_toob = std::make_unique<DoZizeApp>(m, this);
    hack = std::make_unique<LikeSubHackApp>(m);
    apps = {me_toob.get(), hack.get(), stocks.get()};
}

Apps::~Apps() = default;

}  // namespace qc
