/*
 * Tests the text form of real numbers and its rounding. realText writes a double in at most
 * fifteen significant digits, drops trailing zeros and the zero before the point, and switches to
 * exponent form for large and tiny values. parseReal takes that form back, along with leading
 * zeros, signs, a lowercase exponent and surrounding blanks, and returns nothing for any other
 * text. roundToInt16 and roundToInt32 send halves to the even neighbour and return nothing when
 * the result does not fit. Each test walks a table and tags a failure with its input.
 */
#include "wavefile/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvan::wavefile {
namespace {

// 2.0 / 3 rounds at the fifteenth digit to .666666666666667. 9999999999999999 rounds up to 1E+16,
// and 1e15 has sixteen digits, so both take the exponent. .0001 stays plain while .00001 becomes
// 1E-05.
TEST(RealText, WritesFifteenDigitsWithoutTrailingZerosOrLeadingZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {160, "160"},
        {12.5, "12.5"},
        {6.25, "6.25"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {-0.25, "-.25"},
        {235.57, "235.57"},
        {0, "0"},
        {-0.0, "0"},
        {1.0 / 3, ".333333333333333"},
        {2.0 / 3, ".666666666666667"},
        {123.456789012345678, "123.456789012346"},
        {0.1 + 0.2, ".3"},
        {999999999999999, "999999999999999"},
        {9999999999999999.0, "1E+16"},
        {1e15, "1E+15"},
        {1.5e20, "1.5E+20"},
        {0.0001, ".0001"},
        {0.00001, "1E-05"},
        {-1.25e-7, "-1.25E-07"},
        {1e-300, "1E-300"},
        {100000, "100000"},
    };
    for (const auto& c : cases) EXPECT_EQ(realText(c.value), c.text) << c.value;
}

TEST(ParseReal, TakesTheWrittenFormLeadingZerosExponentsAndBlanks) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"160", 160},    {".5", 0.5},        {"0.5", 0.5},       {"-.5", -0.5},
        {"+12.5", 12.5}, {"1E-05", 0.00001}, {"1e-05", 0.00001}, {"1.5E+20", 1.5e20},
        {"007", 7},      {" 12.5 ", 12.5},   {"\t3", 3},         {"5.", 5},
        {"-0", 0},       {"235.57", 235.57},
    };
    for (const auto& c : cases) {
        const auto v = parseReal(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
}

// "1E999" is refused because it does not fit a double, and inf, nan and hex are refused like any
// other non-decimal text.
TEST(ParseReal, RefusesWhatIsNotADecimalNumber) {
    for (const char* text : {"", " ", ".", "-", "+-1", "1,5", "1.2.3", "inf", "nan", "0x10", "1E",
                             "1E+", "E5", "12a", "#TRUE#", "\"5\"", "1 2", "1E999"})
        EXPECT_FALSE(parseReal(text)) << text;
}

// 118.5 goes to 118 and 119.5 to 120. 32767.5 would become 32768, which does not fit, while
// -32768.5 goes to the even -32768, which does.
TEST(RoundToInteger, HalvesGoToTheEvenNeighbourAndOverflowIsRefused) {
    const struct {
        double value;
        std::optional<std::int16_t> int16;
    } cases[] = {
        {0.5, 0},           {1.5, 2},
        {2.5, 2},           {-2.5, -2},
        {118.4999, 118},    {118.5, 118},
        {119.5, 120},       {1e-5, 0},
        {32767.4, 32767},   {32767.5, {}},
        {-32768.5, -32768}, {-32768.6, {}},
        {std::nan(""), {}}, {std::numeric_limits<double>::infinity(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt16(c.value), c.int16) << c.value;
    // At 32 bits the same holds: 2147483647.5 halves to 2147483648 and overflows, while
    // -2147483648.5 halves to the minimum.
    EXPECT_EQ(roundToInt32(2147483647.4), 2147483647);
    EXPECT_FALSE(roundToInt32(2147483647.5));
    EXPECT_EQ(roundToInt32(-2147483648.5), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace korvan::wavefile
