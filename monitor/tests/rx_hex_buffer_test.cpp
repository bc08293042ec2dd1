// RxHex: hex text of the received bytes, frame starts on byte boundaries only,
// the 200 and 30 character trims, and the bound without a frame start.

#include "rx_hex_buffer.h"

#include <gtest/gtest.h>

namespace korvan::look {
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

TEST(RxHexBuffer, WritesTwoUpperCaseDigitsPerByte) {
    RxHexBuffer rx;
    rx.append(bytes({0x0F, 0xA0, 0x00, 0xFF, 0x4e}));
    EXPECT_EQ(rx.text(), "0FA000FF4E");
}

TEST(RxHexBuffer, FindsFrameStartsOnByteBoundariesOnly) {
    const struct {
        const char* what;
        std::string received;
        bool found;
        std::optional<int> level;
    } cases[] = {
        {"a frame after noise", bytes({0x12, 0x0F, 0x0E, 0x0C, 0x4E, 0x0D}), true, 78},
        // The digits 0F0E0C start at the second digit of A0: half a byte off.
        // Taken there, "45" would read as level 69 on a good battery.
        {"half a byte off", bytes({0xA0, 0xF0, 0xE0, 0xC4, 0x50, 0xD0}), false, std::nullopt},
        {"half a byte off, then a frame",
         bytes({0xA0, 0xF0, 0xE0, 0xC4, 0x50, 0xD0, 0x0F, 0x0E, 0x0C, 0x50, 0x0D}), true, 80},
        {"a frame start without its end yet", bytes({0x0F, 0x0E, 0x0C, 0x45}), true, std::nullopt},
        {"a wrong end byte", bytes({0x0F, 0x0E, 0x0C, 0x45, 0x0C}), true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RxHexBuffer rx;
        rx.append(c.received);
        EXPECT_EQ(rx.cutAtFrameStart(), c.found);
        EXPECT_EQ(rx.frameLevel(), c.level);
        if (c.found) {
            EXPECT_EQ(rx.text().substr(0, 6), "0F0E0C");
        }
    }
}

TEST(RxHexBuffer, CutKeepsTwoHundredCharactersAndSlidesPastThirty) {
    RxHexBuffer rx;
    rx.append(bytes({0x0F, 0x0E, 0x0C, 0x4E, 0x0D}) + std::string(300, '\x11'));
    ASSERT_TRUE(rx.cutAtFrameStart());
    EXPECT_EQ(rx.text().size(), 200u);
    EXPECT_EQ(rx.frameLevel(), 78);
    rx.slide();
    EXPECT_EQ(rx.text().size(), 198u);
    EXPECT_EQ(rx.text().substr(0, 4), "0E0C");

    // The slide drops a byte only beyond 30 characters: 30 stays, 32 becomes 30.
    const struct {
        std::size_t fillerBytes, before, after;
    } slides[] = {{10, 30, 30}, {11, 32, 30}};
    for (const auto& c : slides) {
        RxHexBuffer shortOne;
        shortOne.append(bytes({0x0F, 0x0E, 0x0C, 0x4E, 0x0D}) + std::string(c.fillerBytes, '\x11'));
        ASSERT_EQ(shortOne.text().size(), c.before);
        shortOne.slide();
        EXPECT_EQ(shortOne.text().size(), c.after) << c.before << " characters";
    }
}

TEST(RxHexBuffer, NoiseIsBoundedAndAFrameStartSplitAcrossReadsSurvives) {
    RxHexBuffer rx;
    for (int i = 0; i < 100; ++i) {
        rx.append(std::string(97, '\x11'));
        ASSERT_FALSE(rx.cutAtFrameStart());
        rx.keepNewest();
        ASSERT_EQ(rx.text().size(), i == 0 ? 194u : 200u);
    }
    // One byte more than the 200 characters is one byte too many.
    rx.append(std::string(1, '\x11'));
    rx.keepNewest();
    EXPECT_EQ(rx.text().size(), 200u);
    rx.append(bytes({0x0F, 0x0E}));
    ASSERT_FALSE(rx.cutAtFrameStart());
    rx.keepNewest();
    rx.append(bytes({0x0C, 0x47, 0x0D}));
    ASSERT_TRUE(rx.cutAtFrameStart());
    EXPECT_EQ(rx.frameLevel(), 71);
}

}  // namespace
}  // namespace korvan::look
