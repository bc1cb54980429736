#pragma once
// The part of the platform that needs no SDL: errors, time and randomness.
// The form and model layers include this header and files.h, never the ones
// with SDL, so that rules and data build without a window. Time and
// randomness are seams that tests replace.
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qc {

// A problem the game cannot go on from (bad save file, missing picture).
// The message names the file and the problem.
struct GameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- problems the player should see ----
// A save the disk refused, a picture that would not load: reported, and the
// game goes on. The default sink writes to stderr; the game installs one that
// also shows the message on its main screen.
struct ErrorSink {
    virtual ~ErrorSink() = default;
    virtual void report(const std::string& message) = 0;
};
void report_problem(const std::string& message);
void use_error_sink(ErrorSink* sink);  // nullptr restores stderr

// ---- time ----
struct Clock {
    virtual ~Clock() = default;
    virtual double now() = 0;           // wall clock, seconds since the epoch
    virtual int day_of_month() = 0;     // 1..31, local calendar
    virtual void sleep_ms(int ms) = 0;  // the host's sleep until the next turn is due
};
Clock& clock();
void use_clock(Clock* c);  // nullptr restores the system clock

// ---- randomness ----
struct Random {
    virtual ~Random() = default;
    virtual long long uniform(long long lo, long long hi) = 0;  // closed range
    virtual double real01() = 0;                                // [0, 1)
};
struct SeededRandom final : Random {
    explicit SeededRandom(unsigned long long seed) : engine(seed) {}
    long long uniform(long long lo, long long hi) override;
    double real01() override;
    std::mt19937_64 engine;
};
Random& random();
void use_random(Random* r);  // nullptr restores the default source
// Index of a weighted pick with relative weights.
size_t weighted_pick(std::span<const double> weights);

}  // namespace qc
