#include "model/stocks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "form/json_form.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/system.h"

namespace qc {

namespace {

constexpr double kStartGateSeconds = 2.0;
constexpr double kBackupSeconds = 10.0;  // how stale a history's last good copy may get
constexpr long long kLastStep = 10000;  // the step that reaches it starts the history again
// The game writes steps 0..9999 only, one entry each: a longer history or
// another step number comes from somewhere else.
constexpr size_t kMaxEntries = static_cast<size_t>(kLastStep);
// A value stays within the save bound however long it walks, so that every
// history the game writes reads back.
constexpr long long kValueLimit = kSaveLimit;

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

std::vector<long long> whole_list(const Json& list, const std::string& path, const char* what, long long lo,
                                  long long hi) {
    const std::string named = path + ": the " + what;
    if (!list.is_array()) throw GameError(named + " are not a list");
    if (list.empty()) throw GameError(named + " list is empty");
    if (list.size() > kMaxEntries)
        throw GameError(named + " hold " + std::to_string(list.size()) + " entries, more than the " +
                        std::to_string(kMaxEntries) + " the game ever writes");
    std::vector<long long> out;
    out.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const auto x = whole_in(list[k], lo, hi);
        // Named only when refused: up to 20000 entries a file are read at every start.
        out.push_back(x ? *x : whole_entry(list[k], path + ": entry " + std::to_string(k) + " of the " + what, lo, hi));
    }
    return out;
}

StockHistory read_history(const std::string& path) {
    const Json j = read_json_file(path);
    if (!j.is_array() || j.size() != 2)
        throw GameError(path + ": not a stock history (a list of two lists: values, step numbers)");
    StockHistory h;
    h.values = whole_list(j[0], path, "values", -kValueLimit, kValueLimit);
    h.steps = whole_list(j[1], path, "step numbers", 0, kLastStep - 1);
    if (h.values.size() != h.steps.size())
        throw GameError(path + ": the values and the step numbers differ in length");
    // One entry a step, numbered on from the one before (a new history starts
    // at step 0): a number that repeats, goes back or skips would draw the
    // chart's line doubling back.
    for (size_t k = 1; k < h.steps.size(); ++k)
        if (h.steps[k] != h.steps[k - 1] + 1)
            throw GameError(path + ": step number " + std::to_string(h.steps[k]) + " (entry " + std::to_string(k) +
                            ") does not follow " + std::to_string(h.steps[k - 1]) +
                            ": the game numbers its steps one by one");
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

void check_history_file(const std::string& path) { (void)read_history(path); }

void append_history_json(std::string& out, const StockHistory& h) {
    out += "[[";
    append_list(out, h.values);
    out += "], [";
    append_list(out, h.steps);
    out += "]]";
}

Stock::Stock(std::string n) : name(std::move(n)) {
    chart_wanted = false;
    start = clock().now();
    value_history = read_history(file_path());
    value = value_history.values.back();
    step = value_history.steps.back();
    chance_rise = 50;
    chance_stay = 10;
    chance_fall = Num(100) - (chance_rise + chance_stay);
    calc_chance();
}

Stock::~Stock() = default;

std::string Stock::file_path() const { return stock_history_path(name); }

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

void Stock::simulate() {
    // A stock younger than two seconds stands still: no step, no write.
    if (clock().now() - start < kStartGateSeconds) return;
    value = add_saved(value, step_change());
    step += 1;
    value_history.values.push_back(value);
    value_history.steps.push_back(step);
    if (step >= kLastStep) reset();
    write_history();
}

bool Stock::write_history() {
    file_text_.clear();
    append_history_json(file_text_, value_history);
    // Rewritten every frame: waiting for the disk (~10 ms a file) would stall
    // the market, so the replace stays atomic but is not flushed (a power cut
    // may cost the latest steps), and the last good copy is refreshed only
    // every few seconds. A failure is told once per failing stretch; the
    // history stays whole in memory and the next step tries again.
    const double now = clock().now();
    const bool backup = write_failed_ || now - backup_at_ >= kBackupSeconds;
    write_failed_ = !save_file(file_path(), file_text_, check_history_file, false, backup);
    if (!write_failed_ && backup) backup_at_ = now;
    return !write_failed_;
}

void Stock::reset() {
    value_history.values.assign(1, 0);
    value_history.steps.assign(1, 0);
    step = 0;
    value = 0;
}

}  // namespace qc
