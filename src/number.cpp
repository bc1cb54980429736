#include "number.h"

#include <cmath>

#include "json_form.h"

namespace qc {

long long round_half_even(double x) {
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    return static_cast<long long>(std::nearbyint(x));
}

std::string to_text(const Num& n) {
    return n.real ? format_real(n.d) : std::to_string(n.i);
}

}  // namespace qc
