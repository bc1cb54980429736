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

}  // namespace qc
