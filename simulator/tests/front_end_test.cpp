/*
 * Checks the decoding of the board's front-end registers. Images 122 and 123 decode into each
 * channel's attenuation code, ground flag and coupling flag. Three offset registers unpack into
 * two 10-bit offset codes. Gain codes give counts per volt and an offset table index, and the
 * clock select gives a clock code and sample interval. digitize turns volts into 8-bit samples,
 * with rounding, clipping, grounding and seeded normal noise.
 */
#include "front_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace korvansim {
namespace {

struct ImageCase {
    std::uint8_t image122, image123;
    int channel1, channel2;
};

// Names each parameter by its two images, for example "165/128", in failure messages.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << int(c.image122) << "/" << int(c.image123);
}

class AttenuationDecodeTest : public testing::TestWithParam<ImageCase> {};

// The images the library computes for the application's gain steps (channel 2
// always at 20000) and a few others.
TEST_P(AttenuationDecodeTest, ImagesGiveTheCodes) {
    const auto& c = GetParam();
    EXPECT_EQ(decodeChannel1(c.image122, c.image123).attenuationCode, c.channel1);
    EXPECT_EQ(decodeChannel2(c.image122, c.image123).attenuationCode, c.channel2);
}

// For channel 1, image 122 picks the group: 165 for 20000 to 2500, 197 for 2000 to 80. Bits 1 to 3
// of image 123 pick the step within the group, so 197/136 gives 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttenuationDecodeTest,
    testing::Values(ImageCase{165, 128, 20000, 20000}, ImageCase{165, 136, 10000, 20000},
                    ImageCase{165, 132, 5000, 20000}, ImageCase{165, 140, 2500, 20000},
                    ImageCase{197, 128, 2000, 20000}, ImageCase{197, 136, 1000, 20000},
                    ImageCase{197, 132, 500, 20000}, ImageCase{197, 140, 250, 20000},
                    ImageCase{197, 130, 200, 20000}, ImageCase{197, 138, 100, 20000},
                    ImageCase{197, 142, 80, 20000},
                    // channel 2 at 200 (122: 64 + 2 + 1 + 128, 123: 2 + 32 + 128)
                    ImageCase{195, 162, 200, 200},
                    // no attenuation bits at all: the fallback
                    ImageCase{129, 128, 20000, 20000}));

TEST(FrontEndTest, GroundAndCouplingFlags) {
    // The library's setGND(1, 0) after setZoomRate(20000, 20000): bit 4 of 122.
    EXPECT_TRUE(decodeChannel1(181, 128).grounded);
    EXPECT_FALSE(decodeChannel2(181, 128).grounded);
    EXPECT_TRUE(decodeChannel2(173, 128).grounded);  // bit 3
    // setAC(1, 1) clears bit 7 of both images.
    EXPECT_TRUE(decodeChannel1(165 & 0x7F, 0).acCoupled);
    EXPECT_TRUE(decodeChannel2(165 & 0x7F, 0).acCoupled);
    EXPECT_FALSE(decodeChannel1(165, 128).acCoupled);
    // Each channel's coupling bit is bit 7 of its own image: 122 for channel
    // 1, 123 for channel 2.
    EXPECT_TRUE(decodeChannel2(165, 0).acCoupled);
    // Image 122 has bit 7 clear here, yet channel 2 stays DC-coupled, because only bit 7 of 123
    // counts for it.
    EXPECT_FALSE(decodeChannel2(165 & 0x7F, 128).acCoupled);
    EXPECT_TRUE(decodeChannel1(165 & 0x7F, 128).acCoupled);
}

TEST(FrontEndTest, OffsetRegistersUnpackAsTheLibraryPacksThem) {
    struct Case {
        std::uint8_t r124, r125, r126;
        int c1, c2;
    };
    for (const Case c :
         {Case{3, 126, 230, 799, 742}, Case{6, 22, 230, 390, 742}, Case{12, 14, 230, 195, 742},
          Case{15, 255, 255, 1023, 1023}, Case{0, 0, 0, 0, 0}}) {
        const auto codes = decodeOffsets(c.r124, c.r125, c.r126);
        EXPECT_EQ(codes.channel1, c.c1);
        EXPECT_EQ(codes.channel2, c.c2);
    }
    // Each single bit lands in exactly one place.
    for (int b = 0; b < 10; ++b) {
        int seen = 0;
        for (int r = 0; r < 3; ++r) {
            for (int bit = 0; bit < 8; ++bit) {
                std::uint8_t regs[3] = {0, 0, 0};
                regs[r] = static_cast<std::uint8_t>(1 << bit);
                const auto codes = decodeOffsets(regs[0], regs[1], regs[2]);
                seen += codes.channel1 == (1 << b);
                seen += codes.channel2 == (1 << b);
            }
        }
        EXPECT_EQ(seen, 2) << "bit " << b;
    }
}

TEST(FrontEndTest, GainStepsScaleTheCounts) {
    EXPECT_DOUBLE_EQ(countsPerVolt(20000), 4);
    EXPECT_DOUBLE_EQ(countsPerVolt(200) / countsPerVolt(20000), 100);
    EXPECT_DOUBLE_EQ(countsPerVolt(2500) / countsPerVolt(5000), 2);
    // Code 250 maps to index 3 and code 200 to index 4, so the index is not the code's position in
    // the image table above.
    EXPECT_EQ(offsetTableIndex(20000), 0);
    EXPECT_EQ(offsetTableIndex(250), 3);
    EXPECT_EQ(offsetTableIndex(200), 4);
    EXPECT_EQ(offsetTableIndex(80), 6);
}

TEST(FrontEndTest, ClockSelect) {
    // Only a single set bit in one of the two arguments is accepted. Zero, two bits at once, or
    // both arguments set give nullopt.
    EXPECT_EQ(clockCodeFromSelect(128, 0), 8000);
    EXPECT_EQ(clockCodeFromSelect(64, 0), 4000);
    EXPECT_EQ(clockCodeFromSelect(1, 0), 100);
    EXPECT_EQ(clockCodeFromSelect(0, 4), 4);
    EXPECT_EQ(clockCodeFromSelect(0, 16), 10);
    EXPECT_EQ(clockCodeFromSelect(0, 0), std::nullopt);
    EXPECT_EQ(clockCodeFromSelect(3, 0), std::nullopt);
    EXPECT_EQ(clockCodeFromSelect(128, 4), std::nullopt);
    // For these three codes, code times interval in nanoseconds is 100000.
    EXPECT_DOUBLE_EQ(sampleIntervalNs(8000), 12.5);
    EXPECT_DOUBLE_EQ(sampleIntervalNs(4000), 25);
    EXPECT_DOUBLE_EQ(sampleIntervalNs(4), 25000);
}

TEST(FrontEndTest, ConversionRoundsAndClipsAtTheRails) {
    NormalNoise random(1);
    const std::vector<double> volts{0, 1.1, -1.1, 100, -100, 31.75};
    // At 4 counts per volt around 128, 1.1 V gives 132.4, rounded to 132. The value 31.75 V lands
    // exactly on 255, and ±100 V clip to 255 and 0.
    const auto samples = digitize(volts, ChannelConversion{4, 128, false, 0}, random);
    EXPECT_EQ(samples, (std::vector<std::uint8_t>{128, 132, 124, 255, 0, 255}));
    // When grounded, every sample is the level 120, whatever the input voltage.
    const auto grounded = digitize(volts, ChannelConversion{4, 120, true, 0}, random);
    EXPECT_EQ(grounded, std::vector<std::uint8_t>(volts.size(), 120));
}

TEST(FrontEndTest, NoiseHasItsLevelAndRepeatsWithTheSeed) {
    const std::vector<double> quiet(20000, 0.0);
    NormalNoise a(42), b(42);
    // The noise is 2.0 counts. Twenty thousand quiet samples must average within 0.1 of 128 and
    // show an RMS spread within 0.15 of 2.
    const auto first = digitize(quiet, ChannelConversion{4, 128, false, 2.0}, a);
    const auto again = digitize(quiet, ChannelConversion{4, 128, false, 2.0}, b);
    EXPECT_EQ(first, again);
    double sum = 0, squares = 0;
    for (const auto s : first) {
        sum += s;
        squares += (s - 128.0) * (s - 128.0);
    }
    EXPECT_NEAR(sum / first.size(), 128, 0.1);
    EXPECT_NEAR(std::sqrt(squares / first.size()), 2.0, 0.15);
}

}  // namespace
}  // namespace korvansim
