#pragma once
// "Stock Market": four brand stocks to buy, sell, chart and reset.
#include <memory>
#include <string>
#include <vector>

#include "model/stocks.h"
#include "screens/app.h"
#include "screens/screen.h"
#include "view/stock_chart.h"

namespace qc {

struct StockApp : App {
    explicit StockApp(Shell* shell);
    ~StockApp() override;

    long long get_stock_val() const;
    void handle(const Event& event) override;
    HitAreas hit_areas() override;
    // The market's reset is offered (shown, and takes a click) from its price on.
    bool reset_offered() const;
    // False while a stock's chart opened over the frame: its rows wait for the chart to close.
    bool draw() override;
    bool frame_held() const override { return held_row_ >= 0; }
    bool finish_frame() override;
    void buy_stock(Stock& stock);
    void sell_stock(Stock& stock);
    // Writes the histories whose last write failed; false when one fails again.
    bool write_pending_histories();
    bool save_state() override { return write_pending_histories(); }
    // The profit of the stock held: its value less what it was bought for.
    std::optional<std::string> pane_figure() const override;

    std::vector<std::unique_ptr<Stock>> stocks;  // pingles, poopsi, abibos, crapple
    std::string selected_stock;
    std::vector<std::unique_ptr<TextBox>> stock_btns;
    std::vector<std::unique_ptr<TextBox>> buy_stock_btns;
    std::vector<std::unique_ptr<TextBox>> rise_percents;
    std::vector<std::unique_ptr<TextBox>> fall_percents;
    std::unique_ptr<TextBox> reset_btn;

private:
    // Draws the stock rows from `first` on; the row of a chart that just
    // closed is drawn without a step of its own (the chart stepped it).
    void draw_rows(size_t first, bool chart_closed);
    int held_row_ = -1;  // the row whose chart is open, or -1
};

}  // namespace qc
