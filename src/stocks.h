#pragma once
// One brand's stock: a weighted random walk with its history file and live chart.
#include <memory>
#include <string>
#include <vector>

#include "number.h"

namespace qc {

struct Main;
class StockChart;

struct StockHistory {
    std::vector<long long> values;
    std::vector<long long> steps;
};

struct Stock {
    // Reads data/stocks/{name}.json; throws GameError naming it when it is
    // missing or not two equal, non-empty lists of whole numbers.
    Stock(Main* m, std::string name);
    ~Stock();

    std::string calc_chance();
    std::pair<Num, Num> get_percs() const;  // (rise, fall)
    void influence_stock(Num increase);
    void simulate(int i);
    void show_graph();
    void reset();

    std::string file_path() const;

    Main* m;
    std::string name;
    bool active = false;
    double start = 0;
    StockHistory value_history;
    long long value = 0;
    long long y = 0;
    Num chance_rise = 50;
    Num chance_stay = 10;
    Num chance_fall = 40;
    std::vector<std::string> options{"rise", "fall", "neutral"};
    std::string fate;
    StockChart* chart = nullptr;  // the open chart window, while `active`
};

}  // namespace qc
