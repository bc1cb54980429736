#include "screens/chart_screen.h"

#include "platform/own_windows.h"
#include "platform/paths.h"
#include "view/frame_output.h"

namespace qc {

namespace {

// On the frame: the chart's picture in the middle, a dark edge round it, the
// back arrow in its top left corner, clear of its title and axes.
constexpr int kChartWidth = 800, kChartHeight = 500;
constexpr int kEdge = 2;
constexpr int kBackInset = 6, kBackSize = 40;
constexpr Color kEdgeColor{40, 40, 40};

SDL_Rect chart_place() {
    return {(kFrameWidth - kChartWidth) / 2, (kFrameHeight - kChartHeight) / 2, kChartWidth, kChartHeight};
}

}  // namespace

ChartPlace ChartScreen::default_chart_place() {
    return own_windows_given() ? ChartPlace::OwnWindow : ChartPlace::Picture;
}

ChartScreen::ChartScreen(Shell* owner, Stock& charted, std::optional<long long> paid, ChartPlace where)
    : shell(owner),
      stock(charted),
      place(where),
      graph(charted, owner->window, paid, owner->prefs.numbers, where) {
    if (place == ChartPlace::OwnWindow) {
        // The game is held while the chart is open, but its window shows its last frame wherever uncovered.
        graph.on_game_exposed([owner] { show_frame_again(owner->window, owner->surface); });
        return;
    }
    shown_at = chart_place();
    back_button = std::make_unique<ImageBox>(
        shell, picture_path("back_arrow"),
        SDL_Rect{shown_at.x + kBackInset, shown_at.y + kBackInset, kBackSize, kBackSize});
}

ChartScreen::~ChartScreen() { stock.chart_wanted = false; }

void ChartScreen::handle(const Event& event) {
    if (event.kind == EventKind::Quit) {
        shell->request_exit();
        return;
    }
    if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) {
        shell->close(*this);
        return;
    }
    click_at(hit_areas(), event);
}

void ChartScreen::step() {
    switch (graph.turn()) {
        case StockChart::Outcome::Open: break;
        case StockChart::Outcome::Closed: shell->close(*this); break;
        // The game window's close request waited for the chart: now it ends the game.
        case StockChart::Outcome::QuitGame: shell->request_exit(); break;
    }
}

bool ChartScreen::draw() const {
    if (place == ChartPlace::OwnWindow) return false;
    SDL_Surface* frame = shell->surface;
    // Its picture changes every second; the edge and the arrow stay as they were.
    FrameDrawing drawing(frame);
    const SDL_Rect edge{shown_at.x - kEdge, shown_at.y - kEdge, shown_at.w + 2 * kEdge, shown_at.h + 2 * kEdge};
    fill_rect(frame, &edge, kEdgeColor);
    blit(graph.picture(), nullptr, frame, shown_at);
    back_button->draw_image();
    return true;
}

HitAreas ChartScreen::hit_areas() {
    if (place == ChartPlace::OwnWindow) return {};
    return {{"back", back_button->rect, [this] { shell->close(*this); }}};
}

}  // namespace qc
