#include "screens/app.h"

#include <algorithm>

#include "platform/paths.h"

namespace qc {

App::App(Shell* main, std::string name, long long price, long long level, bool bought, bool open)
    : shell(main),
      settings(&main->settings),
      app_name(std::move(name)),
      cost(price),
      level_needed(level),
      purchased(bought),
      active(open),
      app_area(main->app_area) {
    const auto& bought_apps = settings->purchased_apps;
    if (std::find(bought_apps.begin(), bought_apps.end(), app_name) != bought_apps.end()) purchased = true;
    bg_img = std::make_unique<ImageBox>(shell, picture_path("paper_texture"), 800, 600, app_area[0], 0);
    title = std::make_unique<TextBox>(shell, app_name, 0, 0, kBlack, kTitleRed, app_area[2] - app_area[0], 40, 40, true,
                                      "center");
    back_button = std::make_unique<ImageBox>(shell, picture_path("back_arrow"), 40, 40, app_area[0] + 5, 20);
}

App::~App() = default;

bool App::back_clicked(const Event& event) const { return left_click_in(event, back_button->rect); }

bool App::takes_click_at(SDL_Point p) const { return rect_contains(back_button->rect, p); }

}  // namespace qc
