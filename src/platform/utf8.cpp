#include "platform/utf8.h"

namespace qc {

// Needs i < s.size(), as the first byte is read before any check.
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
        // The byte that breaks the sequence may start a character of its own, so i stops on it: E2
        // 41 42 gives U+FFFD, then A and B.
        if ((t & 0xC0) != 0x80) {
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        // Each further byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 41 is 233, U+00E9.
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

namespace {

// Where the word at `i` ends (a space, a line's end or the text's), and its
// length in characters.
size_t word_end(std::string_view text, size_t i, size_t& length) {
    length = 0;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n') {
        next_code_point(text, i);
        ++length;
    }
    return i;
}

// A word wider than a line goes in line-sized pieces; `col` is then the
// last piece's length.
void put_in_pieces(std::string& out, std::string_view word, size_t width, size_t& col) {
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
        if (k >= word.size()) return;
        out += '\n';
    }
}

}  // namespace

std::string wrap_text(std::string_view text, size_t width) {
    if (width == 0) return std::string(text);
    std::string out;
    size_t col = 0;         // characters on the current line
    size_t spaces = 0;      // spaces seen since the last word, not written yet
    bool wrapped = false;   // the current line began at a break made here
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n' || text[i] == ' ') {
            if (text[i] == ' ') {
                ++spaces;
            } else {
                out += '\n';
                col = spaces = 0;
                wrapped = false;
            }
            ++i;
            continue;
        }
        size_t length = 0;
        const size_t end = word_end(text, i, length);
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
        if (col > 0) out += '\n';
        wrapped = true;
        put_in_pieces(out, word, width, col);
    }
    return out;
}

}  // namespace qc
