#pragma once
// Editing typed text a character at a time, and the escaping of file content
// quoted in messages (the stepping itself is in platform/utf8.h).
#include <string>
#include <string_view>

namespace qc {

// Drops the last UTF-8 character of a text, never half of one.
void drop_last_character(std::string& s);

// The text with every byte that is not part of well-formed UTF-8 written as
// \xNN: bytes quoted from a file go into messages the terminal and the
// message box can show, and the reader sees which bytes are wrong.
std::string escape_invalid_utf8(std::string_view s);

// The first `max_chars` characters of `s`, then "..." when there was more:
// a text from a file is shown at a length that can be read and drawn.
std::string cut_text(std::string_view s, size_t max_chars);

// A name or text from a file as every message quotes it: in double quotes,
// its bad bytes and its control characters escaped (\n, \t, \r, \xNN, and
// \u0080 to \u009F), cut to kQuotedChars characters (with the whole length
// in bytes after it), so that no file can make a message too long to read or
// to show, break its line, ring, colour the terminal or cut it short.
inline constexpr size_t kQuotedChars = 40;
std::string quoted_text(std::string_view s);

}  // namespace qc
