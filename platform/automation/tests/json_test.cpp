/*
 * Checks the JSON text helpers against fixed input and output pairs: string quoting with its
 * escapes and UTF-8 handling, number formatting, and string arrays.
 */
#include "automation/json.h"

#include <gtest/gtest.h>

namespace korvan::automation {
namespace {

TEST(JsonQuote, EscapesWhatJsonNeedsAndPassesUtf8Through) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", R"("")"},
        {"波形A", "\"波形A\""},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"one\ntwo\r\t", R"("one\ntwo\r\t")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {"bad \xff byte", R"("bad \ufffd byte")"},
        {"cut \xe6\xb3", R"("cut \ufffd\ufffd")"},
        {"overlong \xc0\xaf", R"("overlong \ufffd\ufffd")"},
        {"surrogate \xed\xa0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
        {"emoji \xf0\x9f\x98\x80", "\"emoji \xf0\x9f\x98\x80\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json::quote(c.in), c.out) << c.in;
}

// Whole values print with no decimal point, others in a form that reads back to the same double;
// infinity becomes null, since JSON has no number for it.
TEST(JsonNumber, WholeValuesReadAsIntegersOthersRoundTrip) {
    EXPECT_EQ(json::number(120.0), "120");
    EXPECT_EQ(json::number(-3.0), "-3");
    EXPECT_EQ(json::number(0.1), "0.1");
    EXPECT_EQ(json::number(2.5e-7), "2.5e-07");
    EXPECT_EQ(json::number(1.0 / 0.0), "null");
    EXPECT_EQ(json::stringArray({"A.TDR", "b\"c"}), R"(["A.TDR","b\"c"])");
    EXPECT_EQ(json::stringArray({}), "[]");
}

}  // namespace
}  // namespace korvan::automation
