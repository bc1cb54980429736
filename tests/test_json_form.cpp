#include <gtest/gtest.h>

#include "json_form.h"
#include "number.h"
#include "platform.h"

namespace qc {
namespace {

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

TEST(JsonForm, RealsReadBackToTheSameDouble) {
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e300, 5e-324, -2.5e-7, 1e15 + 0.5}) {
        const std::string text = format_real(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
}

TEST(JsonForm, RefusesNonFiniteNumbers) {
    EXPECT_THROW(format_real(std::numeric_limits<double>::infinity()), GameError);
    EXPECT_THROW(json_to_num(Json(std::numeric_limits<double>::quiet_NaN()), "x"), GameError);
    EXPECT_THROW(json_to_num(Json("1"), "x"), GameError);
}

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

TEST(Num, RoundsHalfToEven) {
    const std::pair<double, long long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-12.5, -12}, {24.6, 25},
                                                  {19.5, 20}, {998.5, 998}, {999.5, 1000}, {0.4, 0}};
    for (auto [x, want] : cases) EXPECT_EQ(round_half_even(x), want) << x;
}

}  // namespace
}  // namespace qc
