#include "screens/app.h"

#include "platform/paths.h"

namespace qc {

App::App(Shell* main, std::string name, long long price, long long level)
    : shell(main),
      progress(&main->progress),
      app_name(std::move(name)),
      cost(price),
      level_needed(level) {
    paper = std::make_unique<ImageBox>(shell, picture_path("paper_texture"), app_pane);
    title = std::make_unique<TextBox>(
        shell, app_name,
        TextStyle{
            .x = app_pane.x + app_pane.w / 2, .y = 40, .font_size = 30, .color = kTitleRed, .align = Align::Center});
    back_button = std::make_unique<ImageBox>(shell, picture_path("back_arrow"), SDL_Rect{app_pane.x + 5, 20, 40, 40});
}

App::~App() = default;

void App::close() { shell->close(*this); }

HitAreas App::hit_areas() {
    // Virtual call: DoZizeApp's `close()` drops its posting form first.
    return {{"back", back_button->rect, [this] { close(); }}};
}

void App::click(const Event& event) {
    click_at(hit_areas(), event);
}

}  // namespace qc
