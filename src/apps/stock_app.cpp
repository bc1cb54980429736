/*
 * Builds four named stocks, takes the selected name from the settings and looks its value up on
 * request.
 */
#include "apps/stock_app.h"

#include "main.h"

namespace qc {

StockApp::StockApp(Main* main) : App(main, "Stock Market", 10000, 5) {
    for (const char* n : {"pingles", "poopsi", "abibos", "crapple"}) stocks.push_back(std::make_unique<Stock>(m, n));
    selected_stock = settings->stock;
}
StockApp::~StockApp() = default;
// Compares names in order and takes the first match. A selected name that fits no stock gives 0.
long long StockApp::get_stock_val() const {
    for (const auto& s : stocks)
        if (s->name == selected_stock) return s->value;
    return 0;
}
void StockApp::check_events(const Event& event) {
    if (back_clicked(event)) active = false;
}
void StockApp::update_screen() {
    bg_img->draw_image();
    title->draw_box();
    back_button->draw_image();
}
void StockApp::buy_stock(Stock&) {}
void StockApp::sell_stock(Stock&) {}

}  // namespace qc
