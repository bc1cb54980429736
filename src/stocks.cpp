#include "stocks.h"

#include "json_form.h"
#include "main.h"
#include "platform.h"

namespace qc {

// Placeholder model until the market lands: reads the history, never moves.
Stock::Stock(Main* main, std::string n) : m(main), name(std::move(n)) {
    start = clock().now();
    const Json j = read_json_file(file_path());
    value_history.values = j.at(0).get<std::vector<long long>>();
    value_history.steps = j.at(1).get<std::vector<long long>>();
    value = value_history.values.back();
    y = value_history.steps.back();
}
Stock::~Stock() = default;
std::string Stock::file_path() const { return "data/stocks/" + name + ".json"; }
std::string Stock::calc_chance() { return fate; }
std::pair<Num, Num> Stock::get_percs() const { return {chance_rise, chance_fall}; }
void Stock::influence_stock(Num increase) {
    chance_rise += increase;
    if (chance_rise > Num(90)) chance_rise = Num(90);
    chance_fall = Num(100) - (chance_rise + chance_stay);
    if (chance_fall < Num(0)) chance_fall = Num(0);
}
void Stock::simulate(int) {}
void Stock::show_graph() { active = false; }
void Stock::reset() {}

}  // namespace qc
