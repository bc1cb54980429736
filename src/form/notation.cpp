#include "form/notation.h"

#include <array>

#include "form/number.h"

namespace qc {

namespace {

struct Suffix {
    const char* letters;
    const char* word;
};
// One a power of a thousand, from 10^3 on: enough for the largest number a
// save accepts (10^18).
constexpr std::array<Suffix, 6> kSuffixes{{{"K", "thousand"},
                                           {"M", "million"},
                                           {"B", "billion"},
                                           {"T", "trillion"},
                                           {"Qa", "quadrillion"},
                                           {"Qi", "quintillion"}}};
constexpr size_t kSignificant = 3;
constexpr size_t kGroup = 3;

// `digits` (no sign, no leading zero) rounded half to even to `keep` digits,
// and how many places the rounding moved the point (1 when 999.5 became 1000).
struct Rounded {
    std::string digits;
    int carry = 0;
};
Rounded round_digits(const std::string& digits, size_t keep) {
    Rounded out{digits.substr(0, keep), 0};
    if (digits.size() <= keep) return out;
    const char next = digits[keep];
    const bool rest_nonzero = digits.find_first_not_of('0', keep + 1) != std::string::npos;
    const bool last_odd = (out.digits.back() - '0') % 2 == 1;
    const bool up = next > '5' || (next == '5' && (rest_nonzero || last_odd));
    if (!up) return out;
    for (size_t k = out.digits.size(); k-- > 0;) {
        if (out.digits[k] != '9') {
            ++out.digits[k];
            return out;
        }
        out.digits[k] = '0';
    }
    // Every digit carried: 999 became 1000, kept as "100" one place further.
    // Put in place: g++ 12 warns falsely (-Wrestrict) on "1" + text at -O2.
    out.digits.insert(out.digits.begin(), '1');
    out.digits.resize(keep);
    out.carry = 1;
    return out;
}

std::string grouped(const std::string& digits) {
    std::string out;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % kGroup == 0) out += ',';
        out += digits[k];
    }
    return out;
}

// The three significant digits with the point after `before` of them.
std::string with_point(const std::string& three, size_t before) {
    if (before >= three.size()) return three;
    return three.substr(0, before) + "." + three.substr(before);
}

std::string scientific_form(const std::string& digits) {
    const Rounded r = round_digits(digits, kSignificant);
    const size_t magnitude = digits.size() - 1 + static_cast<size_t>(r.carry);
    return with_point(r.digits, 1) + "e" + std::to_string(magnitude);
}

std::string short_form(const std::string& digits) {
    const Rounded r = round_digits(digits, kSignificant);
    const size_t magnitude = digits.size() - 1 + static_cast<size_t>(r.carry);  // the power of ten
    const size_t thousands = magnitude / kGroup;
    if (thousands > kSuffixes.size()) return scientific_form(digits);  // beyond any suffix: no save holds it
    return with_point(r.digits, magnitude % kGroup + 1) + kSuffixes[thousands - 1].letters;
}

// `text` is a whole number in plain decimal, a minus sign first when negative.
std::string written(const std::string& text, Notation notation) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (notation == Notation::Plain || digits.size() <= kGroup) return text;
    std::string body;
    switch (notation) {
        case Notation::Grouped: body = grouped(digits); break;
        case Notation::Short: body = short_form(digits); break;
        case Notation::Scientific: body = scientific_form(digits); break;
        case Notation::Plain: body = digits; break;
    }
    return negative ? "-" + body : body;
}

}  // namespace

std::string_view notation_name(Notation n) {
    switch (n) {
        case Notation::Plain: return "plain";
        case Notation::Grouped: return "grouped";
        case Notation::Short: return "short";
        case Notation::Scientific: return "scientific";
    }
    return "plain";
}

std::optional<Notation> notation_named(std::string_view name) {
    for (Notation n : kNotations)
        if (notation_name(n) == name) return n;
    return std::nullopt;
}

std::string number_text(long long n, Notation notation) { return written(std::to_string(n), notation); }

std::string number_text(double x, Notation notation) { return written(whole_text(x), notation); }

std::string short_suffixes_explained() {
    std::string out;
    for (const Suffix& s : kSuffixes) {
        if (!out.empty()) out += ", ";
        out += std::string(s.letters) + " = " + s.word;
    }
    return out;
}

}  // namespace qc
