#pragma once
// A number that stays whole until a real number joins it. Saves and the stock
// market print whole and real values differently (5000 vs 5000.0, 50 vs 52.5),
// so the kind has to travel with the value.
#include <compare>
#include <string>

namespace qc {

struct Num {
    bool real = false;
    long long i = 0;
    double d = 0.0;

    constexpr Num() = default;
    constexpr Num(int v) : i(v) {}
    constexpr Num(long long v) : i(v) {}
    constexpr Num(double v) : real(true), d(v) {}

    constexpr double value() const { return real ? d : static_cast<double>(i); }

    Num& operator+=(const Num& o) { return *this = *this + o; }
    Num& operator-=(const Num& o) { return *this = *this - o; }

    friend Num operator+(const Num& a, const Num& b) {
        if (!a.real && !b.real) return Num(a.i + b.i);
        return Num(a.value() + b.value());
    }
    friend Num operator-(const Num& a, const Num& b) {
        if (!a.real && !b.real) return Num(a.i - b.i);
        return Num(a.value() - b.value());
    }
    friend bool operator==(const Num& a, const Num& b) {
        if (!a.real && !b.real) return a.i == b.i;
        return a.value() == b.value();
    }
    friend std::partial_ordering operator<=>(const Num& a, const Num& b) {
        if (!a.real && !b.real) return a.i <=> b.i;
        return a.value() <=> b.value();
    }
};

// Round half to even, as every displayed or charged "missing" amount is.
long long round_half_even(double x);

// "50" for a whole number, "52.5" / "55.0" for a real one.
std::string to_text(const Num& n);

}  // namespace qc
