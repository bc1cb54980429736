#include "form/number.h"

#include <cmath>
#include <cstdio>

#include "form/json_form.h"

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

std::string to_text(const Num& n) {
    return n.real ? format_real(n.d) : std::to_string(n.i);
}

}  // namespace qc
