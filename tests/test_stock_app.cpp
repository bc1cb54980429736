/*
 * Drives the stock market screen of a complete game with SDL events and checks prices, trades,
 * chart windows and what is saved. A test that needs set prices writes the history files first,
 * then start() writes a saved game and builds Main from it. A click is queued and handled by one
 * run_pass, after which results are read from the widgets, from Progress, from drawn pixels or
 * from files in the test directory. A pass that opens a chart does not return until that chart
 * closes, so such tests put a ChartAnswer in place beforehand.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "screens/apps/stock_app.h"
#include "screens/game.h"
#include "form/json_form.h"
#include "shell/desktop_host.h"
#include "test_support.h"

namespace qc {
namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

// The values index kStockNames and the market's lists of rows, so their order has to follow the
// screen from top to bottom: kCrapple is 3, the row at y = 80 + 85 * 3 = 335.
enum Row { kPingles, kPoopsi, kAbibos, kCrapple };

// Answers every chart window the moment it is shown, as a player would by
// closing it (or by closing the game window instead), and notes its caption.
class ChartAnswer {
public:
    // The Game modes send the answer to the game window while the chart is still up.
    // CloseChartTwice queues two closes for the same chart, like an impatient double click.
    enum class Mode { CloseChart, CloseChartTwice, CloseGame, EscapeOnChart, EscapeOnGame };
    // The game's ID is kept so that showing its own window is not taken for a chart. SDL holds
    // this object's address until the destructor runs, so the object has to stay where it is.
    ChartAnswer(SDL_Window* game, Mode mode) : game_id_(SDL_GetWindowID(game)), mode_(mode) {
        SDL_AddEventWatch(watch, this);
    }
    ~ChartAnswer() {
        // The watch goes first: it is what starts the timer, so none can be started after the
        // timer is removed.
        SDL_DelEventWatch(watch, this);
        if (fallback_) SDL_RemoveTimer(fallback_);
    }
    // Window titles in the order the charts were shown; a chart's title is its stock's name, such
    // as "poopsi".
    std::vector<std::string> opened;
    // A chart that Escape left open is closed after a while, so that the
    // fault fails its test instead of hanging the suite.
    std::atomic<bool> closed_by_fallback = false;

private:
    // SDL calls this while an event is being queued, so the answer is already waiting when the
    // chart polls. The events pushed below pass through here as well, but they are not SHOWN
    // events and return at once. SDL ignores the result of a watch.
    static int watch(void* self, SDL_Event* e) {
        auto& a = *static_cast<ChartAnswer*>(self);
        if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_SHOWN || e->window.windowID == a.game_id_)
            return 0;
        const Uint32 chart = e->window.windowID;
        a.opened.push_back(SDL_GetWindowTitle(SDL_GetWindowFromID(chart)));
        const Uint32 target = a.mode_ == Mode::CloseGame || a.mode_ == Mode::EscapeOnGame ? a.game_id_ : chart;
        if (a.mode_ == Mode::EscapeOnChart || a.mode_ == Mode::EscapeOnGame) {
            SDL_Event escape{};
            escape.type = SDL_KEYDOWN;
            escape.key.keysym.sym = SDLK_ESCAPE;
            escape.key.windowID = target;
            SDL_PushEvent(&escape);
            a.chart_ = chart;
            // One timer is enough however many charts open. chart_ is set before it starts because
            // the callback reads it from another thread.
            if (!a.fallback_) a.fallback_ = SDL_AddTimer(10000, close_late, &a);
            return 0;
        }
        for (int k = 0; k < (a.mode_ == Mode::CloseChartTwice ? 2 : 1); ++k) {
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = target;
            SDL_PushEvent(&close);
        }
        return 0;
    }
    // Runs on SDL's timer thread, hence the atomic flag. The flag is set before the close is
    // queued, so a test that gets past the chart because of this close will see it. Returning 0
    // keeps the timer from repeating.
    static Uint32 close_late(Uint32, void* self) {
        auto& a = *static_cast<ChartAnswer*>(self);
        a.closed_by_fallback = true;
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = a.chart_;
        SDL_PushEvent(&close);
        return 0;
    }
    Uint32 game_id_;
    Mode mode_;
    Uint32 chart_ = 0;
    SDL_TimerID fallback_ = 0;
};

// main_ is declared last and therefore destroyed first, while the seams and the directory it works
// with still exist.
class MarketTest : public ::testing::Test {
protected:
    test::Seams seams;
    test::GameDir dir;
    std::unique_ptr<Main> main_;

    // A saved game at level 0 (no passive income to blur the sums) holding
    // `quibbets`, and the stock `held` bought at `price`.
    void start(const std::string& quibbets = "0", const std::string& held = "", long long price = 0) {
        // The save is a list read by position: quibbets come first, the held stock's name is at
        // index 11 and the price paid for it at index 12. An empty name with price 0 means nothing
        // is held.
        dir.write("data/users/user.json", "[" + quibbets + ", 0, 0, 0, 0, 0, 1, 25, 0, 10, 500, \"" + held + "\", " +
                                              std::to_string(price) + ", false, 13, 0, 1, 5, 10]");
        main_ = std::make_unique<Main>();
        market().progress->apps_open_this_run.push_back(market().app_name);
        main_->game->shell->show(market());
    }
    StockApp& market() { return *main_->game->apps->stocks; }
    Progress& stats() { return main_->progress; }
    Stock& stock(Row r) { return *market().stocks[r]; }
    // The content is two parallel lists, values and step numbers, whose last entries are the
    // current state: "[[0, 800], [0, 1]]" is a stock worth 800 at step 1. Call it before start(),
    // so that the new game finds the file.
    void history(Row r, const std::string& content) {
        dir.write(std::string("data/stocks/") + kStockNames[r] + ".json", content);
    }
    // One pass handles the click and draws, so its effects can be checked on return; a chart it
    // asks for has opened and closed by then too.
    void click(SDL_Point p, int button = 1) {
        test::push_click(main_->window, p.x, p.y, button);
        run_pass(*main_);
    }
    // Two seconds on the test clock are enough for the next pass with the market open to step each
    // stock once.
    void age_stocks() { seams.clock.t += 2.0; }
};

TEST_F(MarketTest, RowsAre85PixelsApart) {
    // Just this row gets a file: the others have to start at 0, and a value below zero has to keep
    // its sign on the button.
    history(kCrapple, "[[-300], [4]]");
    start();
    run_pass(*main_);
    const char* names[] = {"Pingles: 0", "Poopsi: 0", "Abibos: 0", "Crapple: -300"};
    for (int k = 0; k < 4; ++k) {
        const int y = 80 + 85 * k;
        EXPECT_EQ(market().stock_btns[k]->shown_text(), names[k]);
        EXPECT_EQ(market().stock_btns[k]->rect.y, y);
        EXPECT_EQ(market().stock_btns[k]->rect.x, 450);
        EXPECT_EQ(market().fall_percents[k]->msg_image_rect.y, y + 30);
        EXPECT_EQ(market().rise_percents[k]->msg_image_rect.x, 540);
        EXPECT_EQ(market().buy_stock_btns[k]->msg_image_rect.x, 630);
    }
    // The name box is a black box with white text.
    const SDL_Rect& box = market().stock_btns[kPingles]->rect;
    // Two pixels in from the bottom right corner, the sample hits the box's fill and not the white
    // lettering.
    EXPECT_EQ(test::pixel(main_->surface, box.x + box.w - 2, box.y + box.h - 2), kBlack);
}

TEST_F(MarketTest, BuyIsBlackFromExactlyThePrice) {
    // The first two cases sit on either side of the limit: 500 buys at 500, 499 does not. In the
    // third the price is -300, so a player with 0 can afford it and ends with 0 - (-300) = 300.
    struct Case {
        const char* name;
        Row row;
        const char* history;
        const char* quibbets;
        bool affordable;
        double quibbets_after;
    } cases[] = {
        {"exactly the price", kPoopsi, "[[500], [3]]", "500", true, 0},
        {"one short", kPoopsi, "[[500], [3]]", "499", false, 499},
        {"a negative price pays", kCrapple, "[[-300], [8]]", "0", true, 300},
    };
    for (const auto& c : cases) {
        history(c.row, c.history);
        start(c.quibbets);
        run_pass(*main_);
        TextBox& trade = *market().buy_stock_btns[c.row];
        EXPECT_EQ(trade.shown_text(), "Buy") << c.name;
        // The word is "Buy" in all three cases, so the colour alone tells the player whether the
        // click below will count.
        EXPECT_EQ(trade.text_color, c.affordable ? kBlack : kRed) << c.name;

        click(middle(trade.msg_image_rect));
        EXPECT_EQ(stats().quibbets.value(), c.quibbets_after) << c.name;
        if (c.affordable) {
            EXPECT_EQ(market().selected_stock, kStockNames[c.row]) << c.name;
            EXPECT_EQ(stats().stock, kStockNames[c.row]) << c.name;
            EXPECT_EQ(stats().stock_buy_price, stock(c.row).value) << c.name;
            EXPECT_EQ(trade.shown_text(), "Sell") << c.name;
            EXPECT_EQ(trade.text_color, kRed) << c.name << ": the held stock's Sell is red";
        } else {
            EXPECT_EQ(market().selected_stock, "") << c.name;
            EXPECT_EQ(stats().stock_buy_price, 0) << c.name;
        }
        // Without this, the next start() would rewrite the save and build its new Main while the
        // old one was still alive, since the assignment destroys the old object last.
        main_.reset();
    }
}

TEST_F(MarketTest, BuyTurnsRedOnScreenWhenItsPriceIsOutOfReach) {
    // The same word in another colour: the drawn pixels must follow.
    history(kPoopsi, "[[500], [3]]");
    start("500");
    run_pass(*main_);
    // Counts clearly red pixels in the trade box. The limits leave room for the softened edges of
    // letters, which are not pure red.
    const auto red_ink = [&] {
        const SDL_Rect r = market().buy_stock_btns[kPoopsi]->msg_image_rect;
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const Rgb p = test::pixel(main_->surface, x, y);
                if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++n;
            }
        return n;
    };
    EXPECT_EQ(red_ink(), 0);
    // The balance changes without a click, so the label keeps its word and differs in colour
    // alone. A redraw that compared just the text would leave the black letters on screen.
    stats().quibbets = 499;
    run_pass(*main_);
    EXPECT_EQ(market().buy_stock_btns[kPoopsi]->shown_text(), "Buy");
    EXPECT_GT(red_ink(), 20) << "the text turned red in name only";
}

TEST_F(MarketTest, SecondBuyReplacesTheFirstWithoutRefund) {
    history(kPingles, "[[420], [9]]");
    history(kPoopsi, "[[500], [3]]");
    // Pingles was bought at 300 and is worth 420 now, which gives the 120 shown on the stocks
    // line.
    start("1000", "pingles", 300);
    run_pass(*main_);
    EXPECT_EQ(market().buy_stock_btns[kPingles]->shown_text(), "Sell") << "held from the saved game";
    EXPECT_EQ(market().get_stock_val(), 420);
    EXPECT_EQ(main_->game->left.pps_line_figure->shown_text(), "120 from stocks");

    click(middle(market().buy_stock_btns[kPoopsi]->msg_image_rect));
    // 1000 - 500 = 500. Had the dropped Pingles been paid out, the balance would be 920.
    EXPECT_EQ(stats().quibbets.value(), 500.0);
    EXPECT_EQ(stats().stock_buy_price, 500);
    EXPECT_EQ(stats().stock, "poopsi");
    EXPECT_EQ(market().get_stock_val(), 500);
    EXPECT_EQ(market().buy_stock_btns[kPoopsi]->shown_text(), "Sell");
    EXPECT_EQ(market().buy_stock_btns[kPingles]->shown_text(), "Buy");
}

TEST_F(MarketTest, SellPaysTheCurrentValueWhateverItIs) {
    // Selling adds the current value even when it is negative: 100 + (-300) = -200 quibbets, so a
    // sale can leave the player in debt. Profit is measured against the 500 paid, giving -300 -
    // 500 = -800.
    struct Case {
        Row row;
        const char* history;
        const char* quibbets;
        double quibbets_after;
        long long profit;  // bought at 500
    } cases[] = {
        {kPoopsi, "[[800], [3]]", "0", 800, 300},
        {kCrapple, "[[-300], [3]]", "100", -200, -800},
    };
    for (const auto& c : cases) {
        history(c.row, c.history);
        start(c.quibbets, kStockNames[c.row], 500);
        run_pass(*main_);
        click(middle(market().buy_stock_btns[c.row]->msg_image_rect));
        EXPECT_EQ(stats().quibbets.value(), c.quibbets_after) << kStockNames[c.row];
        EXPECT_EQ(stats().stock_buy_price, 0);
        EXPECT_EQ(stats().stock, "");
        EXPECT_EQ(market().selected_stock, "");
        EXPECT_EQ(market().get_stock_val(), 0);
        EXPECT_EQ(market().buy_stock_btns[c.row]->shown_text(), "Buy");
        const Tally& t = stats().records.all_time;
        EXPECT_EQ(t.trades, 1);
        EXPECT_EQ(t.trade_profit, c.profit) << "the sale's value less the price paid";
        // The first trade sets the best one even at a loss: the record becomes -800 and does not
        // stay at 0.
        EXPECT_EQ(t.best_trade, c.profit);
        EXPECT_EQ(t.from_stocks, Num(c.profit));
        main_.reset();
    }
}

TEST_F(MarketTest, PaidResetZeroesEveryStockAndKeepsTheHolding) {
    for (int k = 0; k < 4; ++k) history(static_cast<Row>(k), "[[0, 800], [0, 1]]");
    start("999", "poopsi", 500);
    run_pass(*main_);
    const SDL_Point reset = middle(market().reset_btn->msg_image_rect);
    click(reset);
    EXPECT_EQ(stats().quibbets.value(), 999.0) << "one short: nothing happens";
    EXPECT_EQ(stock(kPoopsi).value, 800);

    stats().quibbets = 1000;
    // Makes a step due, so the pass that handles the reset also steps the stocks, and the order of
    // the two shows in the history.
    age_stocks();
    click(reset);
    EXPECT_EQ(stats().quibbets.value(), 0.0);
    for (const auto& s : market().stocks) {
        EXPECT_EQ(s->value_history.values.front(), 0) << s->name;
        EXPECT_EQ(s->step, 1) << s->name << ": the same pass's frame stepped it from 0";
        // Two entries exactly: the reset's 0 at step 0, then the single step that followed in the
        // same pass.
        EXPECT_EQ(dir.read("data/stocks/" + s->name + ".json"),
                  "[[0, " + std::to_string(s->value) + "], [0, 1]]");
    }
    EXPECT_EQ(market().selected_stock, "poopsi");
    EXPECT_EQ(stats().stock_buy_price, 500);
}

TEST_F(MarketTest, ChanceLabelsPrintWholeOrReal) {
    // One more video of the brand before each row.
    struct Case {
        // Each influence of 2.5 raises the chance to rise and lowers the chance to fall by that
        // much: 50 becomes 52.5 and then 55, 40 becomes 37.5 and then 35. Once influenced, a
        // chance prints with a decimal even when it is whole, hence "55.0%" beside an untouched
        // "50%".
        const char *rise, *fall;
    } cases[] = {{"52.5%", "37.5%"}, {"55.0%", "35.0%"}};
    start();
    run_pass(*main_);
    EXPECT_EQ(market().rise_percents[kPoopsi]->shown_text(), "50%");
    EXPECT_EQ(market().fall_percents[kPoopsi]->shown_text(), "40%");
    for (const auto& c : cases) {
        stock(kPoopsi).influence_stock(2.5);
        run_pass(*main_);
        EXPECT_EQ(market().rise_percents[kPoopsi]->shown_text(), c.rise);
        EXPECT_EQ(market().fall_percents[kPoopsi]->shown_text(), c.fall);
        EXPECT_EQ(market().rise_percents[kPingles]->shown_text(), "50%") << "other rows keep theirs";
    }
}

TEST_F(MarketTest, StocksStepOnlyWhileTheMarketIsOpen) {
    start();
    age_stocks();
    run_pass(*main_);
    for (const auto& s : market().stocks) EXPECT_EQ(s->step, 1) << s->name;
    // The passes with the market closed must leave the steps at 1. Reopening then takes one step,
    // not one for each pass missed.
    test::close_pane(*main_->game);
    run_pass(*main_);
    run_pass(*main_);
    for (const auto& s : market().stocks) EXPECT_EQ(s->step, 1) << s->name;
    main_->game->shell->show(market());
    run_pass(*main_);
    for (const auto& s : market().stocks) EXPECT_EQ(s->step, 2) << s->name;
}

TEST_F(MarketTest, ChartsRequestedBeforeAFrameOpenInRowOrder) {
    start();
    age_stocks();
    ChartAnswer answer(main_->window, ChartAnswer::Mode::CloseChart);
    // Clicks are read where the pointer is when they are handled, so each is
    // handled before the pointer moves on.
    for (Row r : {kAbibos, kPingles}) {
        const SDL_Point p = middle(market().stock_btns[r]->rect);
        test::push_click(main_->window, p.x, p.y);
        // Handles the click without drawing a frame, so both requests are still pending when
        // run_pass starts.
        main_->take_events();
    }
    EXPECT_TRUE(stock(kPingles).chart_wanted);
    EXPECT_TRUE(stock(kAbibos).chart_wanted);
    run_pass(*main_);
    EXPECT_EQ(answer.opened, (std::vector<std::string>{"pingles", "abibos"}));
    for (const auto& s : market().stocks) {
        EXPECT_FALSE(s->chart_wanted) << s->name;
        EXPECT_EQ(s->step, 1) << s->name << ": one step, by its chart or by the frame";
    }
}

TEST_F(MarketTest, AClickRightAfterAChartCountsInTheNextPass) {
    start();
    ChartAnswer answer(main_->window, ChartAnswer::Mode::CloseChart);
    click(middle(market().stock_btns[kPoopsi]->rect));  // the chart opens and closes in this pass
    ASSERT_EQ(answer.opened, std::vector<std::string>{"poopsi"});
    click(middle(market().back_button->rect));
    EXPECT_FALSE(market().is_open()) << "the click waited a frame behind the chart's last poll";
}

TEST_F(MarketTest, EscapeClosesTheChartFromEitherWindow) {
    for (const auto mode : {ChartAnswer::Mode::EscapeOnChart, ChartAnswer::Mode::EscapeOnGame}) {
        start();
        // Each new game has a new window, so the answer is rebuilt inside the loop with that
        // window's ID.
        ChartAnswer answer(main_->window, mode);
        click(middle(market().stock_btns[kPoopsi]->rect));
        ASSERT_EQ(answer.opened, std::vector<std::string>{"poopsi"});
        EXPECT_FALSE(answer.closed_by_fallback) << "Escape left the chart open";
        EXPECT_FALSE(stock(kPoopsi).chart_wanted);
        EXPECT_EQ(main_->exit_status, std::nullopt);
        EXPECT_TRUE(market().is_open()) << "the key closed the chart alone, not the market";
        main_.reset();
    }
}

TEST_F(MarketTest, SecondCloseClickOnAChartDoesNotEndTheGame) {
    start();
    ChartAnswer answer(main_->window, ChartAnswer::Mode::CloseChartTwice);
    // The first close ends the chart and leaves the second naming a window that is gone. The extra
    // pass below lets the game meet whatever is still queued.
    click(middle(market().stock_btns[kPoopsi]->rect));
    ASSERT_EQ(answer.opened.size(), 1u);
    EXPECT_NO_THROW(run_pass(*main_));
    EXPECT_NE(main_->window, nullptr);
}

TEST_F(MarketTest, ClosingTheGameWindowDuringAChartClosesItSavesAndEnds) {
    start("42");
    ChartAnswer answer(main_->window, ChartAnswer::Mode::CloseGame);
    click(middle(market().stock_btns[kPoopsi]->rect));
    // Main outlives its window, so its state can still be inspected after the game has ended.
    EXPECT_EQ(main_->exit_status, std::optional<int>(0));
    EXPECT_EQ(answer.opened, std::vector<std::string>{"poopsi"});
    EXPECT_EQ(main_->window, nullptr);
    EXPECT_FALSE(stock(kPoopsi).chart_wanted);
    const Json saved = Json::parse(dir.read("data/users/user.json"));
    // Index 0 is where start() put the 42, so the save made on closing kept the balance.
    EXPECT_EQ(saved[0].get<double>(), 42.0);
}

TEST_F(MarketTest, OnlyLeftClicksAndTheBackArrowCount) {
    history(kPoopsi, "[[500], [3]]");
    start("1000");
    run_pass(*main_);
    test::push_key(SDLK_ESCAPE);
    run_pass(*main_);
    EXPECT_TRUE(market().is_open()) << "Escape does nothing here";
    // Button 3 is SDL's right button. The player has 1000 and the price is 500, so a left click
    // here would have bought.
    click(middle(market().buy_stock_btns[kPoopsi]->msg_image_rect), 3);
    EXPECT_EQ(market().selected_stock, "");
    click(middle(market().stock_btns[kPoopsi]->rect), 3);
    EXPECT_FALSE(stock(kPoopsi).chart_wanted);
    click(middle(market().back_button->rect));
    EXPECT_FALSE(market().is_open());
}

}  // namespace
}  // namespace qc
