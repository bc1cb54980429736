#pragma once
// UTF-8 stepping shared by the JSON writer, the text boxes and the video
// captions, and the escaping of file content quoted in messages.
#include <string>
#include <string_view>

namespace qc {

// Decodes the character at `i` and moves past it; a broken sequence counts as
// one U+FFFD, so any byte string can be walked.
char32_t next_code_point(std::string_view s, size_t& i);

// Drops the last UTF-8 character of a text, never half of one.
void drop_last_character(std::string& s);

// The text with every byte that is not part of well-formed UTF-8 written as
// \xNN: bytes quoted from a file go into messages the terminal and the
// message box can show, and the reader sees which bytes are wrong.
std::string escape_invalid_utf8(std::string_view s);

// Breaks a text into lines of at most `width` characters: at spaces (the
// space at a break goes), and inside words longer than a line. The text's
// own line breaks stay.
std::string wrap_text(std::string_view text, size_t width);

}  // namespace qc
