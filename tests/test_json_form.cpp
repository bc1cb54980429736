/*
 * Holds the game's JSON text, its Num type and its messages about bad files to exact results. The
 * tests are largely tables of an input and the text or number it must give. The parts rest on each
 * other: to_text writes a Num, Json::parse and number_entry read it back, and read_json_file adds
 * the file's name and the place of a mistake to its refusal. Where the wording of a refusal
 * counts, the call sits in a try block, ADD_FAILURE reports a call that returned, and the
 * GameError's text is compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "form/json_form.h"
#include "form/number.h"
#include "platform/files.h"
#include "platform/system.h"
#include "test_support.h"
#include "form/text.h"

namespace qc {
namespace {

// The C++ type given to Json matters: Json(0) holds a whole number and Json(100.0) a real one, and
// they are written differently.
struct FormCase {
    const char* name;
    Json value;
    const char* expected;
};

TEST(JsonForm, WritesTheOneLineForm) {
    const FormCase cases[] = {
        {"zero", Json(0), "0"},
        {"negative whole", Json(-3), "-3"},
        {"real with fraction", Json(512.5), "512.5"},
        {"real without fraction keeps .0", Json(100.0), "100.0"},
        {"exponent from 1e16", Json(1e16), "1e+16"},
        {"largest plain real", Json(9999999999999998.0), "9999999999999998.0"},
        {"shortest round trip", Json(0.1 + 0.2), "0.30000000000000004"},
        {"small real", Json(0.0001), "0.0001"},
        {"tiny real uses exponent", Json(0.00001), "1e-05"},
        {"negative real", Json(-12.5), "-12.5"},
        {"non-ASCII escaped", Json("b\xC3\xA4r \xF0\x9F\x90\xBB"), "\"b\\u00e4r \\ud83d\\udc3b\""},
        {"escapes", Json("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\""},
        {"empty string", Json(""), "\"\""},
        {"booleans", Json::array({true, false}), "[true, false]"},
        {"nested arrays", Json::parse("[[0, 150, -50], [0, 1, 2]]"), "[[0, 150, -50], [0, 1, 2]]"},
        {"object keeps member order", Json::parse(R"({"b": 1, "a": [2.5, "x"]})"), R"({"b": 1, "a": [2.5, "x"]})"},
        {"empty containers", Json::parse(R"([[], {}])"), "[[], {}]"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_json(c.value), c.expected) << c.name;
}

// The values are hard ones for a short text: 5e-324 is the smallest double above zero, and 1e15 +
// 0.5 needs 17 digits. The comparison is exact, without a tolerance.
TEST(JsonForm, RealsReadBackToTheSameDouble) {
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e300, 5e-324, -2.5e-7, 1e15 + 0.5}) {
        const std::string text = format_real(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        // A point or an exponent is what marks the text as a real. 1e300 has only the exponent, so
        // either one will do.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
}

// JSON has no way to write infinity or NaN, so they are stopped with an error. A text is not
// turned into a number either, even when it holds digits.
TEST(JsonForm, RefusesNonFiniteNumbers) {
    EXPECT_THROW(format_real(std::numeric_limits<double>::infinity()), GameError);
    EXPECT_THROW(json_to_num(Json(std::numeric_limits<double>::quiet_NaN()), "x"), GameError);
    EXPECT_THROW(json_to_num(Json("1"), "x"), GameError);
}

// Being real is lasting: 5000 plus 0.0 is 5000.0, and taking 4999 away leaves 1.0, not 1.
// Comparisons go by value, so a whole 10 and a real 10.0 are equal.
TEST(Num, StaysWholeUntilARealJoins) {
    Num q = 0;
    q += 5000;
    EXPECT_FALSE(q.real);
    EXPECT_EQ(to_text(q), "5000");
    q += 0.0;
    EXPECT_TRUE(q.real);
    EXPECT_EQ(to_text(q), "5000.0");
    q -= 4999;
    EXPECT_TRUE(q.real);
    EXPECT_EQ(to_text(q), "1.0");
    EXPECT_EQ(to_text(Num(50) + Num(2.5)), "52.5");
    EXPECT_TRUE(Num(10) <= Num(10.0));
    EXPECT_TRUE(Num(9.99) < Num(10));
}

// A tie goes to the even neighbour: 998.5 gives 998, but 999.5 gives 1000. Converting a double
// that does not fit long long is undefined in C++, so the ends and NaN need a result of their own.
TEST(Num, RoundsHalfToEven) {
    const std::pair<double, long long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-12.5, -12}, {24.6, 25},
                                                  {19.5, 20}, {998.5, 998}, {999.5, 1000}, {0.4, 0},
                                                  // past long long: its ends, never a wrapped value
                                                  {0x1p63, LLONG_MAX}, {1e300, LLONG_MAX}, {-0x1p63, LLONG_MIN},
                                                  {-1e308, LLONG_MIN}, {std::nan(""), 0}};
    for (auto [x, want] : cases) EXPECT_EQ(round_half_even(x), want) << x;
}

// The digits are those of the double itself, with no detour through long long, so 0x1p63 is
// written out in full where round_half_even stops at LLONG_MAX. Small negatives give "0" and never
// "-0". The literal 9007199254740993.0 lies between two doubles and is already 9007199254740992
// before the call.
TEST(Num, WholeTextIsExactAtAnySize) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0"},
        {1.5, "2"},
        {2.5, "2"},
        {-0.4, "0"},
        {-0.5, "0"},
        {-1.5, "-2"},
        {9007199254740993.0, "9007199254740992"},
        {0x1p63, "9223372036854775808"},
        {1e22, "10000000000000000000000"},
        {-1e308,
         "-100000000000000001097906362944045541740492309677311846336810682903157585404911491537163328978494688"
         "899061249669721172515611590283743140088328307009198146046031271664502933027185697489699588559043338"
         "384466165001178426897626212945177628091195786707458122783970171784415105291802893207873272974885715"
         "430223118336"},
    };
    for (auto [x, want] : cases) EXPECT_EQ(whole_text(x), want) << x;
}

// An overflowing whole sum changes to a real instead of wrapping. As a double, LLONG_MAX is
// already 2^63, and adding 1 does not change it, so the expected value is exactly 0x1p63. The last
// sum lands on LLONG_MAX itself, which still fits.
TEST(Num, WholeSumsPastLongLongGoOnAsReal) {
    const Num top = Num(LLONG_MAX);
    const Num up = top + Num(1);
    EXPECT_TRUE(up.real);
    EXPECT_EQ(up.value(), 0x1p63);
    const Num down = Num(LLONG_MIN) - Num(1);
    EXPECT_TRUE(down.real);
    EXPECT_EQ(down.value(), -0x1p63);
    const Num inside = Num(LLONG_MAX - 1) + Num(1);
    EXPECT_FALSE(inside.real) << "whole while it fits";
    EXPECT_EQ(inside.i, LLONG_MAX);
}

// Sum and product are capped separately. LLONG_MIN times -1 would be 2^63, one more than fits, so
// it stops at LLONG_MAX, while their sum stops at LLONG_MIN. In the row of LLONG_MIN / 2 and 3 the
// sum fits and just the product is capped.
TEST(Num, CappedSumsAndProductsStopAtTheEnds) {
    struct Case {
        long long a, b, sum, product;
    };
    const Case cases[] = {
        {2, 3, 5, 6},
        {LLONG_MAX, 1, LLONG_MAX, LLONG_MAX},
        {LLONG_MAX / 10 * 9, LLONG_MAX / 5, LLONG_MAX, LLONG_MAX},
        {LLONG_MIN, -1, LLONG_MIN, LLONG_MAX},
        {LLONG_MIN / 2, 3, LLONG_MIN / 2 + 3, LLONG_MIN},
        {-5, 4, -1, -20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(add_capped(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(mul_capped(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

// Sums meant for a save stop at the limit the reader accepts, since a larger number would be
// written and then refused on loading. Plain long long sums stop at kSaveLimit, Num sums at
// kRealSaveLimit.
TEST(Num, SavedSumsStopAtTheBoundTheLoaderChecks) {
    constexpr long long L = kSaveLimit, R = kRealSaveLimit;
    struct Whole {
        long long a, b, sum;
    };
    // The operands may lie outside the limit themselves. LLONG_MAX twice must give L without
    // overflowing on the way, and -L + 2L is simply L.
    const Whole wholes[] = {
        {2, 3, 5},       {L - 1, 1, L},         {L, 1, L},          {-L, -1, -L},
        {L, -1, L - 1},  {LLONG_MAX, LLONG_MAX, L}, {LLONG_MIN, -1, -L}, {-L, 2 * L, L},
    };
    for (const auto& c : wholes) EXPECT_EQ(add_saved(c.a, c.b), c.sum) << c.a << " + " << c.b;
    struct Mixed {
        Num a, b, sum;
    };
    // Whole plus whole stays whole even at the limit, and one real operand makes the sum real. The
    // kind is checked apart from the value, because Num(R) and Num(static_cast<double>(R)) have
    // the same value.
    const Mixed mixed[] = {
        {Num(3), Num(4), Num(7)},
        {Num(12.5), Num(1), Num(13.5)},
        {Num(R), Num(1), Num(R)},
        {Num(-R), Num(-100), Num(-R)},
        {Num(R - 1), Num(0.5), Num(static_cast<double>(R) - 0.5)},
        {Num(static_cast<double>(R)), Num(1e22), Num(static_cast<double>(R))},
        {Num(-1e300), Num(0.1), Num(-static_cast<double>(R))},
    };
    for (const auto& c : mixed) {
        const Num sum = add_saved(c.a, c.b);
        EXPECT_EQ(sum.real, c.sum.real) << to_text(c.a) << " + " << to_text(c.b);
        EXPECT_EQ(sum.value(), c.sum.value()) << to_text(c.a) << " + " << to_text(c.b);
        // Whatever the sum, a save of it reads back.
        EXPECT_NO_THROW(number_entry(Json::parse(to_text(sum)), "f", R)) << to_text(sum);
    }
}

// Both bounds belong to the range: 0 and 10 pass for 0..10. A number past long long must be
// refused even when the range is all of long long; cast blindly, 18446744073709551615 would turn
// into -1 and pass. The form counts too: 1e30 is a real, and true is not taken for 1.
TEST(SaveEntries, OneCheckedReadingOfWholeNumbers) {
    struct Case {
        const char* json;
        long long lo, hi;
        const char* error;  // nullptr: read as the number
    };
    const Case cases[] = {
        {"5", 0, 10, nullptr},
        {"0", 0, 10, nullptr},
        {"10", 0, 10, nullptr},
        {"-3", -5, 5, nullptr},
        {"1000000000000000", -kSaveLimit, kSaveLimit, nullptr},
        {"11", 0, 10, "f: entry 3 is 11, outside 0..10"},
        {"-1", 0, 10, "f: entry 3 is -1, outside 0..10"},
        {"1000000000000001", -kSaveLimit, kSaveLimit,
         "f: entry 3 is 1000000000000001, outside -1000000000000000..1000000000000000"},
        {"9223372036854775807", -kSaveLimit, kSaveLimit, "is 9223372036854775807, outside"},
        {"9223372036854775808", LLONG_MIN, LLONG_MAX, "is 9223372036854775808, outside"},
        {"18446744073709551615", LLONG_MIN, LLONG_MAX, "is 18446744073709551615, outside"},
        {"-9223372036854775808", -kSaveLimit, kSaveLimit, "is -9223372036854775808, outside"},
        {"1.5", 0, 10, "f: entry 3 is 1.5, not a whole number"},
        {"1e30", -kSaveLimit, kSaveLimit, "is 1e+30, not a whole number"},
        {"\"7\"", 0, 10, "f: entry 3 is a text, not a whole number"},
        {"true", 0, 10, "is true, not a whole number"},
        {"null", 0, 10, "is null, not a whole number"},
        {"[1]", 0, 10, "is a list, not a whole number"},
    };
    for (const auto& c : cases) {
        const Json v = Json::parse(c.json);
        if (!c.error) {
            // The same text read by std::stoll serves as the expected number, so the table needs
            // no column for it.
            EXPECT_EQ(whole_entry(v, "f: entry 3", c.lo, c.hi), std::stoll(c.json)) << c.json;
            continue;
        }
        try {
            whole_entry(v, "f: entry 3", c.lo, c.hi);
            ADD_FAILURE() << c.json << ": accepted";
        } catch (const GameError& e) {
            // Looks for a part of the message, so a row can give just the words that matter to it.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.json << ": " << e.what();
        }
    }
}

// The limit here is 2^53, past which doubles no longer hold every whole number. 9007199254740993
// is 2^53 + 1: turned into a double before the check, it would round to the limit and pass, so
// whole numbers have to be compared as whole ones. 9007199254740994.0 is the next double above the
// limit.
TEST(SaveEntries, WholeOrRealNumbersWithinAMagnitude) {
    constexpr long long kMax = 1LL << 53;
    const std::pair<const char*, const char*> refused[] = {
        {"9007199254740993", "f is 9007199254740993, outside -9007199254740992..9007199254740992"},
        {"-9007199254740993", "outside"},
        {"18446744073709551615", "is 18446744073709551615, outside"},
        {"1e22", "f is 1e+22, outside -9007199254740992..9007199254740992"},
        {"-1e308", "f is -1e+308, outside"},
        {"9007199254740994.0", "outside"},
        {"\"1\"", "f is a text, not a number"},
    };
    for (const auto& [json, error] : refused) {
        try {
            number_entry(Json::parse(json), "f", kMax);
            ADD_FAILURE() << json << ": accepted";
        } catch (const GameError& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << json << ": " << e.what();
        }
    }
    // The limit itself is accepted at both ends, and the way the number is written decides its
    // kind: without a point it is kept in `i`, with ".0" in `d`.
    const Num whole = number_entry(Json::parse("9007199254740992"), "f", kMax);
    EXPECT_FALSE(whole.real);
    EXPECT_EQ(whole.i, kMax);
    const Num real = number_entry(Json::parse("-9007199254740992.0"), "f", kMax);
    EXPECT_TRUE(real.real);
    EXPECT_EQ(real.d, -0x1p53);
}

// The bound is the largest size allowed, so four bytes pass a bound of 4 and fail a bound of 3. An
// empty file is a fine result for read_file, but read_json_file refuses it with words of its own.
TEST(Files, ReadWholeUpToTheirBound) {
    test::GameDir dir;
    dir.write("f.json", "abcd");
    EXPECT_EQ(read_file("f.json", 4), "abcd");
    EXPECT_EQ(read_file("f.json"), "abcd");
    try {
        read_file("f.json", 3);
        ADD_FAILURE() << "read past the bound";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("f.json: is 4 bytes, larger than any file of its kind the game uses "
                                             "(limit 3 bytes)"),
                  std::string::npos)
            << e.what();
    }
    dir.write("empty.json", "");
    EXPECT_EQ(read_file("empty.json"), "");
    try {
        read_json_file("empty.json");
        ADD_FAILURE() << "empty file read as JSON";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("empty.json: is empty"), std::string::npos) << e.what();
    }
}

// Where a text is cut off, the place is one past its last character: "[0, 1," has six, so column
// 7. A bad number or word is placed at its start, so "[1e999]" and "[truex]" both say column 2. A
// bad escape is placed where it goes wrong.
TEST(Files, MalformedJsonIsToldInPlainWordsWithItsPlace) {
    // Every way the parser can stop, told as the player reads it: what is
    // wrong, then where, with none of the library's names or codes.
    const std::pair<std::string, std::string> cases[] = {
        {"x", "unexpected character at line 1, column 1"},
        {"[0, 1, 2, \"thr", "it is cut off at line 1, column 15"},
        {"[0, 1,", "it is cut off at line 1, column 7"},
        {"[0, 1,\n  ", "it is cut off at line 2, column 3"},
        {"[tru", "it is cut off at line 1, column 5"},
        {"{\"a\": 1", "it is cut off at line 1, column 8"},
        {"[1 2]", "unexpected character at line 1, column 4"},
        {"[1, \"two\" 3]", "unexpected character at line 1, column 11"},
        {"{\"a\" 1}", "unexpected character at line 1, column 6"},
        {"{1: 2}", "unexpected character at line 1, column 2"},
        {"[1,]", "unexpected character at line 1, column 4"},
        {"[\n  1,\n  nul]", "unexpected character at line 3, column 3"},
        {"[\"caf\xc3\xa9\", x]", "unexpected character at line 1, column 10"},  // columns count characters
        {"[1] [2]", "more follows the end of the value at line 1, column 5"},
        {"{\"a\" \"b\"}", "unexpected character at line 1, column 6"},
        {"[1,2,3x]", "unexpected character at line 1, column 7"},
        {"[truex]", "unexpected character at line 1, column 2"},
        {"[1e999]", "a number is too large at line 1, column 2"},
        {"[1, -1e400]", "a number is too large at line 1, column 5"},
        {"[01]", "unexpected character at line 1, column 2"},
        {"[-]", "a number is malformed at line 1, column 2"},
        {"[1.]", "a number is malformed at line 1, column 2"},
        {"[1e+]", "a number is malformed at line 1, column 2"},
        {"[\"a\x01\"]", "a text holds the control character U+0001, which must be escaped at line 1, column 4"},
        {std::string("[\"a\0\"]", 6), "a text holds the control character U+0000, which must be escaped at line 1, column 4"},
        {"[\"a\\q\"]", "a text holds a malformed escape at line 1, column 5"},
        {"[\"\\u12\"]", "a text holds a malformed escape at line 1, column 7"},
        {"[\"\\ud800\"]", "a text holds a malformed escape at line 1, column 9"},
        {"[\"\\udc00\"]", "a text holds a malformed escape at line 1, column 8"},
        {"[\"a\xff\"]", "a text holds bytes that are not UTF-8 (\\xFF) at line 1, column 4"},
        {"[\"\xc3\xa9\xc3(\"]", "a text holds bytes that are not UTF-8 (\\xC3() at line 1, column 4"},
        {"\xff", "unexpected character at line 1, column 1"},
        {"\xef\xbb[]", "unexpected character at line 1, column 1"},
        {"[1] // note", "more follows the end of the value at line 1, column 5"},
        // The file's own words are never taken for the parser's.
        {"[\"control character\" x]", "unexpected character at line 1, column 22"},
        {"{\"1\": [\"invalid number BOM\"],.5]}", "unexpected character at line 1, column 30"},
    };
    test::GameDir dir;
    for (const auto& [text, says] : cases) {
        dir.write("f.json", text);
        try {
            read_json_file("f.json");
            ADD_FAILURE() << text << ": read";
        } catch (const GameError& e) {
            // The message is compared whole, so a word of the library's that slipped in would
            // fail. The input is escaped for the failure report, since some rows are not valid
            // UTF-8.
            EXPECT_EQ(std::string(e.what()), "f.json: is not valid JSON: " + says) << escape_invalid_utf8(text);
        }
    }
}

// Depth costs stack in every copy, write and free of a value: the bound holds
// before anything is built, and only brackets outside texts count.
TEST(Files, NestingDeeperThanTheBoundIsRefusedWithItsPlace) {
    // Wraps `inner` in `depth` lists: nested(2) is "[[0]]".
    const auto nested = [](int depth, const std::string& inner = "0") {
        return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
    };
    // One object more than the bound allows. Each level opens with the five characters {"a":, so
    // the 513th brace stands at column 512 * 5 + 1 = 2561, the place the table expects.
    const std::string deep_objects = [] {
        std::string s;
        for (int k = 0; k < kMaxJsonDepth + 1; ++k) s += "{\"a\":";
        return s + "0" + std::string(kMaxJsonDepth + 1, '}');
    }();
    struct Case {
        const char* name;
        std::string text;
        const char* says;  // nullptr: read
    };
    const Case cases[] = {
        {"at the bound", nested(kMaxJsonDepth), nullptr},
        {"brackets in texts", nested(kMaxJsonDepth - 1, "\"[[[{{{\\\"[[[\""), nullptr},
        {"one past the bound", nested(kMaxJsonDepth + 1), "holds lists or objects nested more than 512 deep, at line 1, column 513"},
        {"objects", deep_objects, "holds lists or objects nested more than 512 deep, at line 1, column 2561"},
        {"far past it, unclosed", std::string(1'000'000, '['), "nested more than 512 deep"},
        {"on a later line", "[\n" + nested(kMaxJsonDepth), "nested more than 512 deep, at line 2, column 512"},
    };
    test::GameDir dir;
    for (const Case& c : cases) {
        dir.write("f.json", c.text);
        try {
            const Json j = read_json_file("f.json");
            EXPECT_EQ(c.says, nullptr) << c.name << ": read";
            // Writing the value again gives the very text that was read, so the nesting and the
            // brackets in the text came through whole.
            EXPECT_EQ(to_json(j), c.text) << c.name;
        } catch (const GameError& e) {
            // Stops here when a row that should be read was refused, because the search below
            // cannot take a null pointer.
            ASSERT_NE(c.says, nullptr) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("f.json: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Just the bytes that form no valid character are written as \xNN, one by one: in "\xc3(" the
// bracket is kept, while both bytes of an overlong "/" are escaped. A NUL is valid UTF-8 and
// stays, so that row gives its length. The literal "a\xff" "b" is split because the b would
// otherwise be read as part of the hex escape.
TEST(Messages, InvalidUtf8IsEscapedValidTextKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xbb", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xbb"},
        {"a\xff" "b", "a\\xFFb"},
        {"\xc3", "\\xC3"},                          // cut off at the end
        {"\xc3(", "\\xC3("},                        // no continuation byte
        {"\xc0\xaf", "\\xC0\\xAF"},                // overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},      // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\x80x", "\\x80x"},                        // a lone continuation byte
        {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(escape_invalid_utf8(in), want);
}

// The cut counts characters, the note counts bytes. Fifty bears of four bytes each are 200 bytes,
// and the first 40 of them end at byte 160. A byte that is not UTF-8 counts as one character:
// after 39 letters, \xff is the 40th and is shown, and \xfe is cut.
TEST(QuotedText, LongNamesAreCutAtWholeCharacters) {
    const std::string forty(40, 'a');
    const std::string bears = [] {
        std::string s;
        for (int k = 0; k < 50; ++k) s += "\xf0\x9f\x90\xbb";
        return s;
    }();
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"poopsi", "\"poopsi\""},
        {forty, "\"" + forty + "\""},
        {forty + "b", "\"" + forty + "...\" (41 bytes)"},
        {bears, "\"" + bears.substr(0, 160) + "...\" (200 bytes)"},
        {std::string(39, 'a') + "\xff\xfe", "\"" + std::string(39, 'a') + "\\xFF...\" (41 bytes)"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(quoted_text(in), want) << escape_invalid_utf8(in);
    // Even three megabytes give just the 40 characters, the quotes, the dots and the size.
    EXPECT_LT(quoted_text(std::string(3 << 20, 'x')).size(), 80u);
}

// Goes further than escape_invalid_utf8, which leaves valid control characters alone. A backslash
// is not doubled, so the result is meant for reading and can't be turned back into the name
// without doubt.
TEST(QuotedText, ControlCharactersAreShownNotActedOn) {
    // What a terminal or a message would act on (a colour, a line break, a
    // bell, the end of a C string) is written out; the rest is as it was.
    const std::pair<std::string, std::string> cases[] = {
        {"x\x1b[31mRED\n2nd line\x07", "\"x\\x1B[31mRED\\n2nd line\\x07\""},
        {std::string("nul\0cut", 7), "\"nul\\x00cut\""},
        {"tab\there\r", "\"tab\\there\\r\""},
        {"del\x7f", "\"del\\x7F\""},
        {"csi\xc2\x9b" "31m", "\"csi\\u009B31m\""},   // the one-character CSI of U+009B
        {"caf\xc3\xa9 \xc2\xa0", "\"caf\xc3\xa9 \xc2\xa0\""},  // é and a no-break space stay
        {"back\\slash", "\"back\\slash\""},
        {"bad\xff\x1b", "\"bad\\xFF\\x1B\""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(quoted_text(in), want) << escape_invalid_utf8(in);
    // Cut at 40 characters before escaping: a name of escapes stays short enough to read.
    EXPECT_LT(quoted_text(std::string(1000, '\x1b')).size(), 200u);
}

}  // namespace
}  // namespace qc
