#include "form/number.h"

#include <cmath>
#include <cstdio>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace qc {

long long round_half_even(double x) {
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    const double r = std::nearbyint(x);
    if (std::isnan(r)) return 0;
    // 2^63 is exact as a double; LLONG_MAX is not, so compare against 2^63.
    if (r >= 0x1p63) return LLONG_MAX;
    if (r < -0x1p63) return LLONG_MIN;
    return static_cast<long long>(r);
}

std::string whole_text(double x) {
    double r = std::nearbyint(x);
    if (r == 0) r = 0;  // no "-0"
    // glibc prints the exact value of a whole double: up to 309 digits and a sign.
    char buf[320];
    const int n = std::snprintf(buf, sizeof buf, "%.0f", r);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

namespace {

// The digits "d.ddd" with "e+XX" after them (beyond the plain range).
std::string with_exponent(const std::string& digits, int exp10) {
    std::string out(1, digits[0]);
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    char exp_buf[16];
    std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return out + exp_buf;
}

// The digits as plain decimals, `decpt` of them before the point (none or
// fewer than none: zeros after "0.").
std::string plain_decimals(const std::string& digits, int decpt) {
    std::string out;
    if (decpt <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-decpt), '0');
        out += digits;
    } else if (static_cast<size_t>(decpt) >= digits.size()) {
        out += digits;
        out.append(decpt - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<size_t>(decpt));
        out += '.';
        out.append(digits, static_cast<size_t>(decpt));
    }
    return out;
}

// "%.*e" text for the digits (n of them, none a sign) times 10^exp10.
std::string scientific_text(bool negative, const std::string& digits, int exp10) {
    char exp_part[16];
    std::snprintf(exp_part, sizeof exp_part, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    // Appended in place, as format_real does (g++ 12's false -Wrestrict).
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += exp_part;
    return out;
}

// The n-digit neighbour one unit in the last place up or down, in decimal digits alone:
// 9.99e+05 up is 1.00e+06, 1.00e+06 down is 9.99e+05.
std::string neighbour(const std::string& text, bool up) {
    const bool negative = text[0] == '-';
    const size_t e = text.find('e');
    std::string digits;
    for (size_t k = negative ? 1 : 0; k < e; ++k)
        if (text[k] != '.') digits += text[k];
    int exp10 = std::atoi(text.c_str() + e + 1);
    size_t k = digits.size();
    if (up) {
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k == 0) {
            digits.insert(digits.begin(), '1'), digits.pop_back(), ++exp10;
        } else {
            ++digits[k - 1];
        }
    } else {
        while (k > 0 && digits[k - 1] == '0') digits[--k] = '9';
        --digits[k - 1];
        if (digits[0] == '0') digits.erase(digits.begin()), digits.push_back('9'), --exp10;
    }
    return scientific_text(negative, digits, exp10);
}

bool reads_back(const std::string& text, double v) { return std::strtod(text.c_str(), nullptr) == v; }

// An n-digit text that reads back as v: the nearest, or where it does not read back, its
// neighbour on v's other side (the rounding interval of a power of two is narrower below).
bool round_trip_digits(double v, int n, std::string& out) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, v);
    std::string text = buf;
    if (!reads_back(text, v)) {
        const double nearest = std::strtod(buf, nullptr);
        text = neighbour(text, (nearest < v) != (v < 0));
        if (!reads_back(text, v)) return false;
    }
    out = text;
    return true;
}

// Where the C++ library writes a double's shortest form itself (not every library does).
template <typename D>
concept LibraryWritesReals = requires(char* p, D d) { std::to_chars(p, p, d, std::chars_format::scientific); };

template <typename D>
std::string library_scientific(D v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr);
}

}  // namespace

std::string portable_shortest_scientific(double v) {
    // Some n-digit text reads back for every n from the shortest on: a binary search on n.
    std::string found;
    int lo = 1, hi = 17;
    round_trip_digits(v, hi, found);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        std::string text;
        if (round_trip_digits(v, mid, text)) {
            hi = mid;
            found = text;
        } else {
            lo = mid + 1;
        }
    }
    return found;
}

std::string shortest_scientific(double v) {
    if constexpr (LibraryWritesReals<double>) return library_scientific(v);
    else return portable_shortest_scientific(v);
}

std::string format_real(double v) {
    if (!std::isfinite(v)) throw GameError("cannot write the non-finite number " + std::to_string(v));
    // Shortest round-trip digits, then laid out the way the saves always were:
    // plain decimals for exponents -4..15, "1e+16" style beyond.
    const std::string sci = shortest_scientific(v);
    const auto e_pos = sci.find('e');
    const int exp10 = std::stoi(sci.substr(e_pos + 1));
    std::string mantissa = sci.substr(0, e_pos);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int decpt = exp10 + 1;  // digits before the decimal point
    const bool exponent = decpt > 16 || decpt <= -4;
    // Appended in place: g++ 12 warns falsely (-Wrestrict) on "-" + text at -O2.
    std::string out = negative ? "-" : "";
    out += exponent ? with_exponent(digits, exp10) : plain_decimals(digits, decpt);
    return out;
}

std::string to_text(const Num& n) {
    return n.real ? format_real(n.d) : std::to_string(n.i);
}

}  // namespace qc
