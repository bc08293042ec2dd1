#include <gtest/gtest.h>

#include <string>

#include "services/text_encoding.h"

namespace korvan::services {
namespace {

// Only A-Z and a-z change: the bytes of a UTF-8 or GBK character must come
// through untouched, or a Chinese name would stop matching itself.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    const std::string mixed = "Sim:/Tmp/板卡 ABC xyz 09_\xC0\xDE";
    EXPECT_EQ(lowerAscii(mixed), "sim:/tmp/板卡 abc xyz 09_\xC0\xDE");
    EXPECT_EQ(upperAscii(mixed), "SIM:/TMP/板卡 ABC XYZ 09_\xC0\xDE");
    EXPECT_EQ(lowerAscii('Q'), 'q');
    EXPECT_EQ(lowerAscii('\xC0'), '\xC0');
}

TEST(AsciiCase, EqualityIgnoresOnlyAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case c : {Case{"WaveA", "wavea", true}, Case{"cmdSelect(5)", "CMDSELECT(5)", true},
                         Case{"显示界面", "显示界面", true}, Case{"\xC0", "\xE0", false},
                         Case{"Wave", "WaveA", false}, Case{"", "", true}}) {
        EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace korvan::services
