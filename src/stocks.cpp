#include "stocks.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>

#include "json_form.h"
#include "main.h"
#include "platform.h"
#include "stock_chart.h"

namespace qc {

namespace {

constexpr double kStartGateSeconds = 2.0;
constexpr long long kLastStep = 10000;  // the step that reaches it starts the history again
// Far beyond anything 10000 steps of at most 300 can reach; keeps a hand-edited
// file from overflowing the arithmetic of the next step.
constexpr long long kLimit = 1'000'000'000'000'000LL;

struct Amounts {
    std::array<double, 3> weights;
    std::array<long long, 3> amounts;
};
// Up to a rise chance of 60 big moves; above it small rises and big falls.
constexpr Amounts kRiseWild{{75, 20, 5}, {150, 200, 300}};
constexpr Amounts kFallWild{{20, 30, 50}, {100, 200, 300}};
constexpr Amounts kRiseCalm{{85, 10, 5}, {50, 100, 150}};
constexpr Amounts kFallCalm{{30, 30, 40}, {100, 200, 300}};

long long draw_amount(const Amounts& a) { return a.amounts[weighted_pick(a.weights)]; }

std::vector<long long> whole_list(const Json& list, const std::string& path, const char* what) {
    if (!list.is_array()) throw GameError(path + ": the " + std::string(what) + " are not a list");
    if (list.empty()) throw GameError(path + ": the " + std::string(what) + " list is empty");
    std::vector<long long> out;
    out.reserve(list.size());
    for (const auto& e : list) {
        const bool whole = e.is_number_integer() &&
                           !(e.is_number_unsigned() && e.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX));
        if (!whole) throw GameError(path + ": the " + std::string(what) + " hold something that is not a whole number");
        const long long v = e.get<long long>();
        if (v > kLimit || v < -kLimit) throw GameError(path + ": the " + std::string(what) + " hold a number out of range");
        out.push_back(v);
    }
    return out;
}

StockHistory read_history(const std::string& path) {
    const Json j = read_json_file(path);
    if (!j.is_array() || j.size() != 2)
        throw GameError(path + ": not a stock history (a list of two lists: values, step numbers)");
    StockHistory h;
    h.values = whole_list(j[0], path, "values");
    h.steps = whole_list(j[1], path, "step numbers");
    if (h.values.size() != h.steps.size())
        throw GameError(path + ": the values and the step numbers differ in length");
    return h;
}

void append_list(std::string& out, const std::vector<long long>& list) {
    // 20 digits and a sign at most, plus ", ".
    const size_t start = out.size();
    out.resize(start + list.size() * 23);
    char* p = out.data() + start;
    char* const end = out.data() + out.size();
    for (size_t k = 0; k < list.size(); ++k) {
        if (k > 0) {
            *p++ = ',';
            *p++ = ' ';
        }
        p = std::to_chars(p, end, list[k]).ptr;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

}  // namespace

void append_history_json(std::string& out, const StockHistory& h) {
    out += "[[";
    append_list(out, h.values);
    out += "], [";
    append_list(out, h.steps);
    out += "]]";
}

Stock::Stock(Main* main, std::string n) : m(main), name(std::move(n)) {
    active = false;
    start = clock().now();
    value_history = read_history(file_path());
    value = value_history.values.back();
    y = value_history.steps.back();
    chance_rise = 50;
    chance_stay = 10;
    chance_fall = Num(100) - (chance_rise + chance_stay);
    calc_chance();
}

Stock::~Stock() = default;

std::string Stock::file_path() const { return "data/stocks/" + name + ".json"; }

std::string Stock::calc_chance() {
    const std::array<double, 3> weights{chance_rise.value(), chance_fall.value(), chance_stay.value()};
    fate = options[weighted_pick(weights)];
    return fate;
}

std::pair<Num, Num> Stock::get_percs() const { return {chance_rise, chance_fall}; }

void Stock::influence_stock(Num increase) {
    chance_rise += increase;
    if (chance_rise > Num(90)) chance_rise = Num(90);
    chance_fall = Num(100) - (chance_rise + chance_stay);
    if (chance_fall < Num(0)) chance_fall = Num(0);
}

long long Stock::step_change() {
    const bool calm = chance_rise > Num(60);  // the regime is fixed before the draw
    const std::string outcome = calc_chance();
    if (outcome == "rise") return draw_amount(calm ? kRiseCalm : kRiseWild);
    if (outcome == "fall") return -draw_amount(calm ? kFallCalm : kFallWild);
    return 0;
}

void Stock::simulate(int) {
    // A stock younger than two seconds stands still: no step, no write.
    if (clock().now() - start < kStartGateSeconds) return;
    value += step_change();
    y += 1;
    value_history.values.push_back(value);
    value_history.steps.push_back(y);
    if (y >= kLastStep) reset();
    if (active && chart) chart->plot(value_history.steps, value_history.values);
    write_history();
}

bool Stock::write_history(bool report_any_failure) {
    file_text_.clear();
    append_history_json(file_text_, value_history);
    try {
        // Rewritten every frame: waiting for the disk (~10 ms a file) would
        // stall the market, so the replace stays atomic but is not flushed;
        // a power cut may cost the latest steps.
        write_file_atomic(file_path(), file_text_, false);
        write_failed_ = false;
        return true;
    } catch (const GameError& e) {
        // The history stays whole in memory and the next step tries again;
        // one message per failing stretch is enough during play.
        if (write_failed_ && !report_any_failure) return false;
        write_failed_ = true;
        if (m) m->report_error(e.what());
        else std::fprintf(stderr, "quibbet-clicker: %s\n", e.what());
        return false;
    }
}

void Stock::show_graph() {
    std::unique_ptr<StockChart> window;
    try {
        window = std::make_unique<StockChart>(m->window, name, "Value (quibbets)");
    } catch (const GameError& e) {
        active = false;
        m->report_error(e.what());
        return;
    }
    // Opens on the current line even while the stock is too young to step.
    window->plot(value_history.steps, value_history.values);
    window->on_frame([this](int i) { simulate(i); }, 1000);
    chart = window.get();
    struct Closer {
        Stock& s;
        ~Closer() {
            s.chart = nullptr;
            s.active = false;
        }
    } closer{*this};
    const auto outcome = window->show();
    window.reset();
    // The game window's close request waited for the chart: now it ends the game.
    if (outcome == StockChart::Outcome::QuitGame) m->exit();
}

void Stock::reset() {
    value_history.values.assign(1, 0);
    value_history.steps.assign(1, 0);
    y = 0;
    value = 0;
}

}  // namespace qc
