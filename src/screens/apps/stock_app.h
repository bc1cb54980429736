#pragma once
// "Stock Market": four brand stocks to buy, sell, chart and reset.
#include <memory>
#include <string>
#include <vector>

#include "screens/app.h"
#include "model/stocks.h"

namespace qc {

struct StockApp : App {
    explicit StockApp(Shell* shell);
    ~StockApp() override;

    long long get_stock_val() const;
    void check_events(const Event& event) override;
    bool takes_click_at(SDL_Point p) const override;
    void update_screen() override;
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
};

}  // namespace qc
