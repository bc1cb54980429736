#include "screens/chart_screen.h"

#include "view/frame_output.h"

namespace qc {

ChartScreen::ChartScreen(Shell* owner, Stock& charted, std::optional<long long> paid)
    : shell(owner), stock(charted), graph(charted, owner->window, paid, owner->prefs.numbers) {
    // The game is held while the chart is open, but its window shows its last frame wherever uncovered.
    graph.on_game_exposed([owner] { show_frame_again(owner->window, owner->surface); });
}

ChartScreen::~ChartScreen() { stock.chart_wanted = false; }

void ChartScreen::step() {
    switch (graph.turn()) {
        case StockChart::Outcome::Open: break;
        case StockChart::Outcome::Closed: shell->close(*this); break;
        // The game window's close request waited for the chart: now it ends the game.
        case StockChart::Outcome::QuitGame: shell->request_exit(); break;
    }
}

}  // namespace qc
