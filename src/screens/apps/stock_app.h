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
    // Each stock's step, in order; a stock whose chart is wanted opens it
    // instead, and the rows after it step once the chart closed.
    void step() override;
    bool step_held() const override { return resume_row_ >= 0; }
    bool draw() const override;
    void buy_stock(Stock& stock);
    void sell_stock(Stock& stock);
    // Writes the histories whose last write failed; false when one fails again.
    bool write_pending_histories();
    bool save_state() override { return write_pending_histories(); }
    // The profit of the stock held: its value less what it was bought for.
    std::optional<std::string> pane_figure() const override;
    // The stocks (chances, values, steps, histories, charts wanted) and the one held.
    std::string kept_state() const override;

    std::vector<std::unique_ptr<Stock>> stocks;  // pingles, poopsi, abibos, crapple
    std::string selected_stock;
    std::vector<std::unique_ptr<TextBox>> stock_btns;
    std::vector<std::unique_ptr<TextBox>> buy_stock_btns;
    std::vector<std::unique_ptr<TextBox>> rise_percents;
    std::vector<std::unique_ptr<TextBox>> fall_percents;
    std::unique_ptr<TextBox> reset_btn;

private:
    // The rows' names, trades and chances as the stocks stand after the step.
    void prepare_rows();
    // While a chart opened by the step is open: the row its step goes on
    // from when the chart closed (the charted row stepped in the chart); else -1.
    int resume_row_ = -1;
};

}  // namespace qc
