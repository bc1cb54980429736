#pragma once
// A stock's live chart, opened from the market over the game.
#include <memory>
#include <optional>

#include "model/stocks.h"
#include "screens/screen.h"
#include "screens/shell.h"
#include "view/box_gui.h"
#include "view/stock_chart.h"

namespace qc {

// A stock's live chart as a screen over the game: while it is open the game's
// pass that opened it waits (no frame of the game, no input, nothing earned).
// In a window of its own where the platform gives one; else drawn on the
// game's frame over its last picture, with a back arrow that closes it.
// Clears the stock's `chart_wanted` when it closes.
struct ChartScreen final : Screen {
    // Throws GameError when the chart's window or picture cannot be had.
    ChartScreen(Shell* shell, Stock& stock, std::optional<long long> paid,
                ChartPlace place = default_chart_place());
    ~ChartScreen() override;
    // A window of its own where the platform gives one.
    static ChartPlace default_chart_place();

    // On the frame: the window's close ends the game, Escape (and a pad's
    // B, which the focus hands on as Escape) and the back arrow close it.
    void handle(const Event& event) override;
    // In its own window: its window's events, read in its step.
    Standing standing() const override { return {.own_window = place == ChartPlace::OwnWindow}; }
    // Steps the stock once a second and draws the chart's picture when due.
    void step() override;
    // Its own window shows each frame (none here); on the frame, the chart over the game's last picture.
    bool draw() const override;
    HitAreas hit_areas() override;
    int pause_after_frame_ms() const override { return graph.wait_ms(); }

    Shell* shell;
    Stock& stock;
    ChartPlace place;
    StockGraph graph;
    // On the frame: where the chart stands, and its way back.
    SDL_Rect shown_at{};
    std::unique_ptr<ImageBox> back_button;
};

}  // namespace qc
