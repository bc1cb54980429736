#include "form/text.h"

namespace qc {

void drop_last_character(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0. Overlong forms,
// surrogates and code points past U+10FFFF are not well-formed.
size_t utf8_length(std::string_view s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string escape_invalid_utf8(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_length(s, i);
        if (n > 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i++]);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

namespace {

// Appends `prefix` and the two hex digits of `byte`.
void append_hex(std::string& out, const char* prefix, unsigned char byte) {
    static const char* hex = "0123456789ABCDEF";
    out += prefix;
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

// `s`, well-formed UTF-8, with each control character written as an escape:
// what a terminal would act on (a line break, a bell, a colour) is shown.
std::string escape_controls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) append_hex(out, "\\x", c);
        else if (c != 0xC2 || next < 0x80 || next > 0x9F) out += static_cast<char>(c);
        else append_hex(out, "\\u00", static_cast<unsigned char>(s[++i]));  // U+0080..U+009F
    }
    return out;
}

}  // namespace

std::string cut_text(std::string_view s, size_t max_chars) {
    size_t i = 0, chars = 0;
    // A character is a well-formed sequence, or one stray byte.
    while (i < s.size() && chars < max_chars) {
        const size_t n = utf8_length(s, i);
        i += n > 0 ? n : 1;
        ++chars;
    }
    if (i >= s.size()) return std::string(s);
    return std::string(s.substr(0, i)) + "...";
}

std::string quoted_text(std::string_view s) {
    const std::string cut = cut_text(s, kQuotedChars);
    // Appended piece by piece: GCC 12 takes `"x" + std::string` for an overlapping copy (-Wrestrict).
    std::string out(1, '"');
    out += escape_controls(escape_invalid_utf8(cut));
    out += '"';
    if (cut.size() != s.size()) {
        out += " (";
        out += std::to_string(s.size());
        out += " bytes)";
    }
    return out;
}

}  // namespace qc
