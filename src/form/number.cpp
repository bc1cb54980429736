#include "form/number.h"

#include <cmath>
#include <cstdio>

#include <charconv>
#include <cstdlib>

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

}  // namespace

std::string format_real(double v) {
    if (!std::isfinite(v)) throw GameError("cannot write the non-finite number " + std::to_string(v));
    // Shortest round-trip digits, then laid out the way the saves always were:
    // plain decimals for exponents -4..15, "1e+16" style beyond.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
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
