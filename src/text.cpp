/*
 * Walks UTF-8 text by whole characters, decoding forward from an index or cutting one off the end.
 */
#include "text.h"

namespace qc {

// Needs i < s.size(); i moves on by at least one byte, even on malformed input, so a caller's loop
// ends.
Uint32 next_code_point(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    Uint32 cp = 0;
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
            // i stops on the byte that broke the sequence, which is decoded next: C3 41 gives
            // U+FFFD, then 'A'.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        // E2 82 AC builds up as 0x02, 0x82, 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

void drop_last_character(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    // At least one byte goes, so render_text_once's shortening loop ends.
    s.erase(i);
}

}  // namespace qc
