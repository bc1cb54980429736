/*
 * Supplies the default error sink, clock and random source, each reached through a pointer that
 * can be swapped. Callers get the current one through report_problem, clock and random. The use_
 * functions store the pointer without owning it, so a replacement must outlive its use or be taken
 * out first by passing null. weighted_pick draws through random(), so a replaced source steers it
 * too.
 */
#include "platform/system.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qc {

// ---------------------------------------------------------------- problems

namespace {
struct StderrSink final : ErrorSink {
    void report(const std::string& message) override { std::fprintf(stderr, "quibbet-clicker: %s\n", message.c_str()); }
};
StderrSink stderr_sink;
ErrorSink* current_sink = &stderr_sink;
}  // namespace

void report_problem(const std::string& message) { current_sink->report(message); }
void use_error_sink(ErrorSink* sink) { current_sink = sink ? sink : &stderr_sink; }

// ---------------------------------------------------------------- time

namespace {

struct SystemClock final : Clock {
    double now() override;
    int day_of_month() override;
    void sleep_ms(int ms) override;
};

}  // namespace

double SystemClock::now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::day_of_month() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mday;
}

void SystemClock::sleep_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

namespace {
SystemClock system_clock_instance;
Clock* current_clock = &system_clock_instance;
SeededRandom default_random(std::random_device{}());
Random* current_random = &default_random;
}  // namespace

Clock& clock() { return *current_clock; }
void use_clock(Clock* c) { current_clock = c ? c : &system_clock_instance; }

// ---------------------------------------------------------------- randomness

long long SeededRandom::uniform(long long lo, long long hi) {
    // The distribution requires lo <= hi; both ends can come up.
    return std::uniform_int_distribution<long long>(lo, hi)(engine);
}

double SeededRandom::real01() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }

Random& random() { return *current_random; }
void use_random(Random* r) { current_random = r ? r : &default_random; }

size_t weighted_pick(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) total += w;
    // Weights {1, 3} have the total 4: a draw of 0.5 makes x 2, which is past the first sum, 1,
    // but below the second, 4, so index 1 is picked.
    const double x = random().real01() * total;
    double acc = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        acc += weights[k];
        // Strictly less, so a weight of zero, which leaves acc where it was, is not picked.
        if (x < acc) return k;
    }
    // Rounding can leave x at the very top: the last choice with weight takes it.
    for (size_t k = weights.size(); k-- > 0;)
        if (weights[k] > 0) return k;
    // Reached when the span is empty or no weight is above zero; for an empty span 0 is not an
    // index into it.
    return 0;
}

}  // namespace qc
