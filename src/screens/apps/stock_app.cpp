#include "screens/apps/stock_app.h"

#include <cctype>

#include "platform/sound.h"
#include "view/stock_chart.h"

namespace qc {

namespace {
constexpr int kFirstRow = 80;
constexpr int kRowStep = 85;

std::string name_box_text(const Stock& s) {
    std::string shown = s.name;
    if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown + ": " + std::to_string(s.value);
}
}  // namespace

StockApp::StockApp(Shell* main) : App(main, kMarketName, 10000, 5) {
    for (const char* n : kStockNames) stocks.push_back(std::make_unique<Stock>(n));
    const int x0 = app_area[0], x1 = app_area[2];
    reset_btn = std::make_unique<TextBox>(shell, "Reset (1000 quibbets)", 0, 0, kBlack, kBlack, x1 - 220, 25, 30, true,
                                          "left");
    selected_stock = settings->stock;
    int y = kFirstRow;
    for (const auto& stock : stocks) {
        Stock* s = stock.get();
        stock_btns.push_back(std::make_unique<TextBox>(shell, name_box_text(*s), 120, 27, kBlack, kWhite, x0 + 50, y, 30,
                                                       false, "left"));
        const auto [rise, fall] = s->get_percs();
        fall_percents.push_back(
            std::make_unique<TextBox>(shell, to_text(fall) + "%", 0, 0, kBlack, kAlertRed, x0 + 50, y + 30, 30, true, "left"));
        rise_percents.push_back(std::make_unique<TextBox>(shell, to_text(rise) + "%", 0, 0, kBlack, kGainGreen, x0 + 140,
                                                          y + 30, 30, true, "left"));
        buy_stock_btns.push_back(
            std::make_unique<TextBox>(shell, "Buy", 0, 0, kBlack, kBlack, x0 + 230, y + 30, 30, true, "left"));
        for (auto* row : {&stock_btns, &fall_percents, &rise_percents}) row->back()->set_tabular(true);
        stock_btns.back()->room = x1 - stock_btns.back()->rect.x;
        y += kRowStep;
    }
}

StockApp::~StockApp() = default;

long long StockApp::get_stock_val() const {
    for (const auto& s : stocks)
        if (s->name == selected_stock) return s->value;
    return 0;
}

std::optional<std::string> StockApp::pane_figure() const {
    return std::to_string(get_stock_val() - settings->stock_buy_price) + " from stocks";
}

void StockApp::check_events(const Event& event) {
    if (event.kind != EventKind::MouseDown || event.button != 1) return;
    const SDL_Point pos = mouse_position();
    Settings& s = *settings;
    if (back_clicked(event)) active = false;
    for (size_t k = 0; k < stocks.size(); ++k) {
        Stock& stock = *stocks[k];
        // The chart opens in the next frame, when the frame reaches this row.
        if (rect_contains(stock_btns[k]->rect, pos)) {
            stock.active = true;
            play_sound(Sound::OpenChart);
        }
        if (rect_contains(buy_stock_btns[k]->msg_image_rect, pos)) {
            if (selected_stock != stock.name) buy_stock(stock);
            else sell_stock(stock);
        }
    }
    if (rect_contains(reset_btn->msg_image_rect, pos) && s.pay(kStockResetPrice)) {
        for (auto& stock : stocks) stock->reset();
        play_sound(Sound::ResetMarket);
    }
}

bool StockApp::takes_click_at(SDL_Point p) const {
    // The reset shows (and can be paid) from 1000 quibbets on.
    if (App::takes_click_at(p) || (settings->quibbets >= Num(kStockResetPrice) && rect_contains(reset_btn->msg_image_rect, p)))
        return true;
    for (size_t k = 0; k < stocks.size(); ++k)
        if (rect_contains(stock_btns[k]->rect, p) || rect_contains(buy_stock_btns[k]->msg_image_rect, p)) return true;
    return false;
}

void StockApp::buy_stock(Stock& stock) {
    Settings& s = *settings;
    // A stock held before is dropped without being paid back.
    if (!s.pay(stock.value)) {
        play_sound(Sound::Refused);
        return;
    }
    play_sound(Sound::BuyStock);
    s.stock_buy_price = stock.value;
    selected_stock = stock.name;
    s.stock = selected_stock;
}

void StockApp::sell_stock(Stock& stock) {
    Settings& s = *settings;
    play_sound(Sound::SellStock);
    s.earn(stock.value);
    s.stock_buy_price = 0;
    selected_stock.clear();
    s.stock = selected_stock;
}

bool StockApp::write_pending_histories() {
    bool ok = true;
    for (auto& stock : stocks)
        if (stock->history_pending()) ok = stock->write_history() && ok;
    return ok;
}

void StockApp::update_screen() {
    Settings& s = *settings;
    bg_img->draw_image();
    if (s.quibbets >= Num(kStockResetPrice)) reset_btn->draw_box();
    for (size_t k = 0; k < stocks.size(); ++k) {
        Stock& stock = *stocks[k];
        // A charted stock steps in its own window, once a second, until it is closed.
        if (!stock.active) {
            stock.simulate();
        } else if (show_graph(stock, shell->window,
                              stock.name == selected_stock ? std::optional(s.stock_buy_price) : std::nullopt) ==
                   StockChart::Outcome::QuitGame) {
            // The game window's close request waited for the chart: now it ends the game.
            shell->exit();
        }
        stock_btns[k]->prep_msg(name_box_text(stock));
        stock_btns[k]->draw_box();

        TextBox& trade = *buy_stock_btns[k];
        const bool held = stock.name == selected_stock;
        trade.text_color = (s.can_pay(stock.value) && !held) ? kBlack : kAlertRed;
        trade.prep_msg(held ? "Sell" : "Buy");
        trade.draw_box();

        rise_percents[k]->prep_msg(to_text(stock.get_percs().first) + "%");
        rise_percents[k]->draw_box();
        fall_percents[k]->prep_msg(to_text(stock.get_percs().second) + "%");
        fall_percents[k]->draw_box();
    }
    title->draw_box();
    back_button->draw_image();
}

}  // namespace qc
