#pragma once
// Walking UTF-8 text a character at a time, and breaking it into lines: the
// message boxes need it as much as the layers that keep and draw text.
#include <string>
#include <string_view>

namespace qc {

// Decodes the character at `i` and moves past it; a broken sequence counts as
// one U+FFFD, so any byte string can be walked.
char32_t next_code_point(std::string_view s, size_t& i);

// Breaks a text into lines of at most `width` characters: at spaces (the
// space at a break goes), and inside words longer than a line. The text's
// own line breaks stay.
std::string wrap_text(std::string_view text, size_t width);

}  // namespace qc
