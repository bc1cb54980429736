#include "form/text.h"

namespace qc {

char32_t next_code_point(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut off at the end
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = byte(i + static_cast<size_t>(k));
        if ((t & 0xC0) != 0x80) {
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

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

std::string wrap_text(std::string_view text, size_t width) {
    if (width == 0) return std::string(text);
    std::string out;
    size_t col = 0;         // characters on the current line
    size_t spaces = 0;      // spaces seen since the last word, not written yet
    bool wrapped = false;   // the current line began at a break made here
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n';
            col = spaces = 0;
            wrapped = false;
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++spaces;
            ++i;
            continue;
        }
        size_t end = i, length = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') {
            next_code_point(text, end);
            ++length;
        }
        const std::string_view word = text.substr(i, end - i);
        i = end;
        const size_t lead = (col == 0 && wrapped) ? 0 : spaces;
        spaces = 0;
        if (col + lead + length <= width) {
            out.append(lead, ' ');
            out += word;
            col += lead + length;
            continue;
        }
        if (col > 0) {
            out += '\n';
            col = 0;
        }
        wrapped = true;
        // A word wider than a line goes in line-sized pieces.
        size_t k = 0;
        for (;;) {
            const size_t start = k;
            size_t taken = 0;
            while (k < word.size() && taken < width) {
                next_code_point(word, k);
                ++taken;
            }
            out += word.substr(start, k - start);
            col = taken;
            if (k >= word.size()) break;
            out += '\n';
        }
    }
    return out;
}

}  // namespace qc
