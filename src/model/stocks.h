#pragma once
// One brand's stock: a weighted random walk with its history file. Its live
// chart is drawn by the view (StockGraph in view/stock_chart.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form/number.h"
#include "model/brands.h"

namespace qc {

// One stock per brand, in the brands' order.
inline constexpr const auto& kStockNames = kBrands;

// The two parallel lists: values[i] is the price after step number steps[i].
// A stock's chances of a rise and of a fall (in a hundred) before any video pushes it.
inline constexpr long long kStartChanceRise = 50, kStartChanceFall = 40;

struct StockHistory {
    std::vector<long long> values;
    std::vector<long long> steps;
};

// "[[0, 150, -50], [0, 1, 2]]": the history file's one-line form, written by
// hand because four of these files of up to 10000 entries are rewritten
// ten times a second.
void append_history_json(std::string& out, const StockHistory& h);
// Reads a history file as a stock does at start; throws GameError naming it.
void check_history_file(const std::string& path);

struct Stock {
    // Reads data/stocks/{name}.json; throws GameError naming it when it is
    // missing or not two equal, non-empty lists of whole numbers.
    explicit Stock(std::string name);
    ~Stock();
    Stock(const Stock&) = delete;
    Stock& operator=(const Stock&) = delete;

    std::string calc_chance();
    std::pair<Num, Num> get_percs() const;  // (rise, fall)
    void influence_stock(Num increase);
    void simulate();
    void reset();

    // One step's change of value: the outcome, then its amount from the
    // regime that the rise chance picks.
    long long step_change();
    std::string file_path() const;
    // Writes the history file; false when the disk refused it (the player is
    // told once per failing stretch).
    bool write_history();
    // A history whose latest write failed: the file is behind the stock.
    bool history_pending() const { return write_failed_; }

    std::string name;
    bool chart_wanted = false;  // its chart is asked for or open
    double start = 0;
    StockHistory value_history;
    long long value = 0;
    long long step = 0;  // the number of the latest step
    Num chance_rise = kStartChanceRise;
    Num chance_stay = 10;
    Num chance_fall = kStartChanceFall;
    std::vector<std::string> options{"rise", "fall", "neutral"};
    std::string fate;

private:
    std::string file_text_;      // reused for every write
    bool write_failed_ = false;  // the file is behind the stock
    double backup_at_ = -1e300;  // when the last good copy was last refreshed
};

}  // namespace qc
