// UTF-8 as the settings text guesses it: a file that is valid UTF-8 is read as
// UTF-8, anything else as GBK, so a byte sequence taken wrongly either way
// turns every Chinese name of the file into other characters.

#include "services/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan::services {
namespace {

TEST(Utf8Validity, EachLeadBytesSecondByteRangeFromBothSides) {
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"C1: an overlong two-byte form", "\xC1\xBF", false},
        {"C2: the first two-byte form", "\xC2\x80", true},
        {"E0 9F: an overlong three-byte form", "\xE0\x9F\xBF", false},
        {"E0 A0: the first three-byte form", "\xE0\xA0\x80", true},
        {"ED 9F: the last before the surrogates", "\xED\x9F\xBF", true},
        {"ED A0: a surrogate", "\xED\xA0\x80", false},
        {"F0 8F: an overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
        {"F0 90: the first four-byte form", "\xF0\x90\x80\x80", true},
        {"F4 8F: U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"F4 90: beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5: no lead byte", "\xF5\x80\x80\x80", false},
        {"a three-byte form cut short", "\xE4\xB8", false},
        {"a continuation byte that is none", "\xE4\x41\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

TEST(Utf8Validity, CountsCharactersNotBytes) {
    // 中 is three bytes; a bad byte counts as one character.
    EXPECT_EQ(firstCharacters("中中中", 2), "中中");
    EXPECT_EQ(firstCharacters("\xFF中", 1), "\xFF");
    EXPECT_EQ(firstCharacters("ab", 5), "ab");
}

TEST(Utf16Reading, ABadUnitCostsOneUnitAndKeepsTheRestAligned) {
    // A lone low surrogate (DC00) between "A" and "B", little-endian.
    const std::string bytes(
        "A\0\x00\xDC"
        "B\0",
        6);
    EXPECT_EQ(toUtf8(bytes, TextEncoding::Utf16Le),
              "A\xEF\xBF\xBD"
              "B");
}

}  // namespace
}  // namespace korvan::services
