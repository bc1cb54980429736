/*
 * Checks wrap_text on a table of short texts with exact results, then on one long error message by
 * its properties. For the long text the wrapped result is split into lines whose lengths are
 * counted in code points, and its characters are compared with the original's, ignoring spaces and
 * breaks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/utf8.h"

namespace qc {
namespace {

// An empty string gives no parts, and a separator at the very end adds no empty part after it.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

size_t characters(std::string_view s) {
    size_t n = 0;
    // The loop header steps only the count; next_code_point moves i past the character it reads.
    for (size_t i = 0; i < s.size(); ++n) next_code_point(s, i);
    return n;
}

TEST(WrapText, BreaksAtSpacesAndCutsOverlongWords) {
    struct Case {
        const char* text;
        size_t width;
        const char* want;
    } cases[] = {
        {"", 10, ""},
        {"a b c", 10, "a b c"},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaaa bbb", 8, "aaaa bbb"},  // exactly the width still fits
        {"aaaa bbb", 7, "aaaa\nbbb"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"x abcdefghij y", 4, "x\nabcd\nefgh\nij y"},
        {"ab\ncd ef", 5, "ab\ncd ef"},      // the text's own line breaks stay
        {"one  two", 20, "one  two"},      // spaces inside a line stay
        {"one two ", 3, "one\ntwo"},       // no line starts or ends with the break's space
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9\n\xC3\xA9"},  // characters, not bytes
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.width), c.want) << '"' << c.text << "\" at " << c.width;
}

TEST(WrapText, ALongErrorKeepsEveryWordWithinTheWidth) {
    const std::string message =
        "data/users/user.json: not valid JSON ([json.exception.parse_error.101] parse error at line 1, column 312: "
        "syntax error while parsing value - invalid string: control character U+0001 (SOH) must be escaped to "
        "\\u0001; last read: '\"" + std::string(300, 'x') + "<U+0001>')";
    const std::string wrapped = wrap_text(message, 76);
    for (const auto& line : split(wrapped, '\n')) EXPECT_LE(characters(line), 76u) << line;
    std::string joined = wrapped;
    for (char& ch : joined)
        if (ch == '\n') ch = ' ';
    // Spaces are dropped from both sides because a break may replace a space or fall inside a
    // word: the run of 300 x's alone needs at least four lines of 76.
    std::string compact_want, compact_got;
    for (char ch : message)
        if (ch != ' ') compact_want += ch;
    for (char ch : joined)
        if (ch != ' ') compact_got += ch;
    EXPECT_EQ(compact_got, compact_want) << "nothing lost or added but line breaks";
}

}  // namespace
}  // namespace qc
