#pragma once
// A stock's live chart, opened from the market over the game.
#include <optional>

#include "model/stocks.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/stock_chart.h"

namespace qc {

// A stock's live chart as a screen over the game: while it is open the game's
// pass that opened it waits (no frame of the game window, nothing earned).
// Clears the stock's `chart_wanted` when it closes.
struct ChartScreen final : Screen {
    // Throws GameError when the chart's window cannot open.
    ChartScreen(Shell* shell, Stock& stock, std::optional<long long> paid);
    ~ChartScreen() override;

    void handle(const Event&) override {}
    // Its window's events, read in its step, which draws the chart's frame when due.
    bool own_window() const override { return true; }
    void step() override;
    bool draw() const override { return false; }  // its own window shows each frame
    int pause_after_frame_ms() const override { return graph.wait_ms(); }

    Shell* shell;
    Stock& stock;
    StockGraph graph;
};

}  // namespace qc
