#pragma once
// A number that stays whole until a real number joins it. Saves and the stock
// market print whole and real values differently (5000 vs 5000.0, 50 vs 52.5),
// so the kind has to travel with the value.
#include <climits>
#include <compare>
#include <string>

namespace qc {

// Sums and products that stop at the ends of long long instead of wrapping:
// for the prices that grow by a share of themselves with every purchase.
constexpr long long add_capped(long long a, long long b) {
    long long out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? LLONG_MAX : LLONG_MIN;
}
constexpr long long mul_capped(long long a, long long b) {
    long long out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
}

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

    // Whole plus whole stays whole while it fits; past the ends of long long
    // the sum goes on as a real number rather than wrapping round.
    friend Num operator+(const Num& a, const Num& b) {
        long long sum = 0;
        if (!a.real && !b.real && !__builtin_add_overflow(a.i, b.i, &sum)) return Num(sum);
        return Num(a.value() + b.value());
    }
    friend Num operator-(const Num& a, const Num& b) {
        long long diff = 0;
        if (!a.real && !b.real && !__builtin_sub_overflow(a.i, b.i, &diff)) return Num(diff);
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

// Round half to even. Beyond the range of long long the result stops at its
// ends (NaN gives 0): texts use whole_text instead, which has no such limit.
long long round_half_even(double x);

// The whole number nearest to x (half to even) in plain decimal, exact for any
// finite double: 1e22 reads "10000000000000000000000", -0.4 reads "0".
std::string whole_text(double x);

// The shortest text that reads back to the same double, always with a
// fraction part (512.5, 100.0), in exponent form from 1e16 on (1e+16).
// Throws GameError for a non-finite number.
std::string format_real(double v);

// A finite double's shortest round-trip digits in scientific form ("1.5e+02"), as
// std::to_chars writes them: by the C++ library where it can, else by the portable path below.
std::string shortest_scientific(double v);
// The same digits from printf and strtod alone, for a C++ library without to_chars for reals.
std::string portable_shortest_scientific(double v);

// "50" for a whole number, "52.5" / "55.0" for a real one.
std::string to_text(const Num& n);

}  // namespace qc
