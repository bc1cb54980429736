/*
 * Runs a market where the player holds at most one stock, bought and sold at its current value.
 * The constructor builds a row of boxes per stock, and entry k of each box list belongs to
 * stocks[k], so the lists must keep one length and order. A step moves on the stocks with no chart
 * wanted, then refreshes the boxes' texts for drawing. A click changes the model at once, while
 * the texts follow when a step finishes. The holding is kept both in selected_stock and in
 * progress, and buying and selling write both.
 */
#include "screens/apps/stock_app.h"

#include <algorithm>
#include <cctype>

#include "model/rules.h"
#include "platform/sound.h"
#include "screens/chart_screen.h"
#include "view/stock_chart.h"

namespace qc {

namespace {
constexpr int kFirstRow = 80;
constexpr int kRowStep = 85;

// The capital goes on a copy, because the stock's own name is what selected_stock is compared
// with. The inner cast is needed since toupper is undefined for a negative char.
std::string name_box_text(const Shell& shell, const Stock& s) {
    std::string shown = s.name;
    if (!shown.empty()) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown + ": " + shell.number(s.value);
}
std::string reset_text(const Shell& shell) { return "Reset (" + shell.number(kStockResetPrice) + " quibbets)"; }
}  // namespace

StockApp::StockApp(Shell* main) : App(main, kMarketName, kMarketPrice, kMarketLevel) {
    for (const char* n : kStockNames) stocks.push_back(std::make_unique<Stock>(n));
    const int x0 = app_pane.x, x1 = right_of(app_pane);
    reset_btn = std::make_unique<TextBox>(shell, reset_text(*shell),
                                          TextStyle{.x = x1 - 220, .y = 25, .font_size = 20});
    selected_stock = progress->stock;
    int y = kFirstRow;
    for (const auto& stock : stocks) {
        Stock* s = stock.get();
        stock_btns.push_back(std::make_unique<TextBox>(
            shell, name_box_text(*shell, *s),
            TextStyle{
                .x = x0 + 50, .y = y, .w = 120, .h = 27, .font_size = 20, .color = kWhite, .background = kBlack}));
        // The pair holds the rise first and the fall second, though the fall stands on the left of
        // the row.
        const auto [rise, fall] = s->get_percs();
        fall_percents.push_back(std::make_unique<TextBox>(
            shell, to_text(fall) + "%", TextStyle{.x = x0 + 50, .y = y + 30, .font_size = 20, .color = kAlertRed}));
        rise_percents.push_back(std::make_unique<TextBox>(
            shell, to_text(rise) + "%", TextStyle{.x = x0 + 140, .y = y + 30, .font_size = 20, .color = kGainGreen}));
        buy_stock_btns.push_back(
            std::make_unique<TextBox>(shell, "Buy", TextStyle{.x = x0 + 230, .y = y + 30, .font_size = 20}));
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

// Bought at 100 and now worth 130, the stock held shows 30; a loss shows as a negative number.
// With nothing held get_stock_val gives 0, and a sale has set the buying price to 0 as well.
std::optional<std::string> StockApp::pane_figure() const {
    return shell->number(get_stock_val() - progress->stock_buy_price) + " from stocks";
}

// Of a history only the length goes in, not its values.
std::string StockApp::kept_state() const {
    std::string out = selected_stock;
    for (const auto& stock : stocks) {
        out += ' ' + stock->name + ' ' + to_text(stock->chance_rise) + ' ' + to_text(stock->chance_fall);
        for (long long n : {stock->value, stock->step, static_cast<long long>(stock->value_history.values.size()),
                            static_cast<long long>(stock->chart_wanted)})
            out += ' ' + std::to_string(n);
    }
    return out;
}

void StockApp::handle(const Event& event) { click(event); }

bool StockApp::reset_offered() const { return progress->quibbets >= Num(kStockResetPrice); }

// The handlers keep references to the stocks, which hold because each stock is a heap object of
// its own and the list does not change after the constructor.
HitAreas StockApp::hit_areas() {
    HitAreas areas = App::hit_areas();
    for (size_t k = 0; k < stocks.size(); ++k) {
        Stock& stock = *stocks[k];
        // The chart opens in the next step, when the step reaches this row.
        areas.push_back({stock.name, stock_btns[k]->rect, [&stock] {
                             stock.chart_wanted = true;
                             play_sound(Sound::OpenChart);
                         }});
        // Its value may run past the box, and its chances stand close under
        // it: the ring goes round the stock's whole row but its trade.
        SDL_Rect row = stock_btns[k]->rect;
        for (const auto* part : {&stock_btns[k]->msg_image_rect, &fall_percents[k]->msg_image_rect,
                                 &rise_percents[k]->msg_image_rect})
            SDL_UnionRect(&row, part, &row);
        areas.back().ring = row;
        areas.push_back({stock.name + " trade", buy_stock_btns[k]->msg_image_rect, [this, &stock] {
                             // Buying or selling is decided when the click comes, not when the
                             // areas are built.
                             if (selected_stock != stock.name)
                                 buy_stock(stock);
                             else
                                 sell_stock(stock);
                         }});
    }
    if (reset_offered())
        areas.push_back({"reset", reset_btn->msg_image_rect, [this] {
                             // The payment itself decides: if it is refused, no stock is reset.
                             if (!progress->pay(kStockResetPrice)) return;
                             // The stock held is reset with the others, but the holding and its
                             // buying price stay, so the profit shown is then counted from the new
                             // value.
                             for (auto& stock : stocks) stock->reset();
                             play_sound(Sound::ResetMarket);
                         }});
    return areas;
}

// The payment comes first, so a refused one leaves the holding and its buying price untouched.
void StockApp::buy_stock(Stock& stock) {
    Progress& s = *progress;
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

// Expects the stock held, which the trade's click area sees to. Bought at 100 and sold at 130, it
// records a profit of 30 and earns the full 130. The profit must be recorded before the buying
// price is cleared.
void StockApp::sell_stock(Stock& stock) {
    Progress& s = *progress;
    play_sound(Sound::SellStock);
    s.records.sold_stock(stock.value - s.stock_buy_price);
    s.earn(stock.value);
    s.stock_buy_price = 0;
    selected_stock.clear();
    s.stock = selected_stock;
}

bool StockApp::write_pending_histories() {
    bool ok = true;
    // The write stands left of the && so that it runs even after an earlier one failed; the other
    // way round, one failure would skip the remaining histories.
    for (auto& stock : stocks)
        if (stock->history_pending()) ok = stock->write_history() && ok;
    return ok;
}

void StockApp::step() {
    // A fresh step has -1 here and starts at row 0. If row 1 opened a chart, this is 2, so rows 0
    // and 1 are not stepped twice. After a chart in the last row no stock is left, and only the
    // texts are refreshed.
    const auto first = static_cast<size_t>(std::max(resume_row_, 0));
    resume_row_ = -1;
    for (size_t k = first; k < stocks.size(); ++k) {
        Stock& stock = *stocks[k];
        // A charted stock steps in its own window, once a second, until it is closed.
        if (!stock.chart_wanted) {
            stock.simulate();
            continue;
        }
        try {
            shell->open(std::make_unique<ChartScreen>(
                shell, stock,
                stock.name == selected_stock ? std::optional(progress->stock_buy_price) : std::nullopt));
            // Set only once the chart is open, so a failed opening leaves no step held and the
            // loop goes on to the next row. The return skips prepare_rows, which the resumed step
            // runs.
            resume_row_ = static_cast<int>(k + 1);
            return;
        } catch (const GameError& e) {
            // A chart that cannot open is told and counts as closed.
            report_problem(e.what());
            // A constructor that throws never runs its destructor, where the chart screen clears
            // this flag. Left set, it would keep the stock from stepping and try the chart again
            // at each step.
            stock.chart_wanted = false;
        }
    }
    prepare_rows();
}

void StockApp::prepare_rows() {
    const Progress& s = *progress;
    reset_btn->prep_msg(reset_text(*shell));
    for (size_t k = 0; k < stocks.size(); ++k) {
        const Stock& stock = *stocks[k];
        stock_btns[k]->prep_msg(name_box_text(*shell, stock));
        TextBox& trade = *buy_stock_btns[k];
        const bool held = stock.name == selected_stock;
        // Black marks only a purchase the player can pay for, so "Sell" is red whatever the
        // quibbets.
        trade.text_color = (s.can_pay(stock.value) && !held) ? kBlack : kAlertRed;
        trade.prep_msg(held ? "Sell" : "Buy");
        rise_percents[k]->prep_msg(to_text(stock.get_percs().first) + "%");
        fall_percents[k]->prep_msg(to_text(stock.get_percs().second) + "%");
    }
}

bool StockApp::draw() const {
    paper->draw_image();
    // The same test adds the click area, so the button is seen just when it can be clicked.
    if (reset_offered()) reset_btn->draw_box();
    for (size_t k = 0; k < stocks.size(); ++k) {
        stock_btns[k]->draw_box();
        buy_stock_btns[k]->draw_box();
        rise_percents[k]->draw_box();
        fall_percents[k]->draw_box();
    }
    title->draw_box();
    back_button->draw_image();
    return true;
}

}  // namespace qc
