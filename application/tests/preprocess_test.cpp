// The pre-processing steps against plain implementations written straight
// from the rules, on fixed-seed random buffers.

#include "core/preprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "preprocess_reference.h"

namespace korvan::app {
namespace {

namespace pp = preprocess;
namespace ref = testing::reference;

using Samples = std::vector<std::int32_t>;

// A fixed seed gives the same buffer on every run, so a failure repeats exactly. The default range
// 0..255 matches the byte values that deinterleave puts into the samples.
Samples randomSamples(std::size_t n, unsigned seed, int lo = 0, int hi = 255) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(lo, hi);
    Samples out(n);
    for (auto& v : out) v = dist(gen);
    return out;
}

// Every sum from -1000 to 1000 is checked against nearbyint of the double quotient, which is the
// reference's roundMean. Under the default rounding mode that rounds to nearest with halves to
// even, so the sweep covers each remainder of 3 and of 2 on both signs.
TEST(RoundingTest, QuotientsGoToTheNearestIntegerWithHalvesToEven) {
    for (std::int32_t sum = -1000; sum <= 1000; ++sum) {
        ASSERT_EQ(pp::roundThird(sum), static_cast<std::int32_t>(std::nearbyint(sum / 3.0))) << sum;
        ASSERT_EQ(pp::roundHalf(sum), static_cast<std::int32_t>(std::nearbyint(sum / 2.0))) << sum;
    }
    // Halves: 2.5 -> 2, 3.5 -> 4, -0.5 -> 0, -1.5 -> -2.
    EXPECT_EQ(pp::roundHalf(5), 2);
    EXPECT_EQ(pp::roundHalf(7), 4);
    EXPECT_EQ(pp::roundHalf(-1), 0);
    EXPECT_EQ(pp::roundHalf(-3), -2);
    // Sums of the largest samples do not overflow.
    constexpr std::int64_t Max = 2147483647, Min = -2147483648LL;
    // 3 * Max is a 64-bit value beyond the int32 range. The call only returns Max if roundThird
    // takes the sum at 64 bits and divides before narrowing.
    EXPECT_EQ(pp::roundThird(3 * Max), Max);
    EXPECT_EQ(pp::roundThird(3 * Min), Min);
    // Max is odd, so Max - 0.5 lies between Max - 1 (even) and Max, and halves-to-even picks Max -
    // 1.
    EXPECT_EQ(pp::roundHalf(2 * Max - 1), Max - 1);  // Max - 0.5 to the even neighbour
    // 2 * Min + 1 over 2 is Min + 0.5; of its neighbours Min and Min + 1, Min is the even one.
    EXPECT_EQ(pp::roundHalf(2 * Min + 1), Min);
}

// The reference indexes raw without a bounds check and always fills 65536 pairs, so the buffer
// must hold 2 * (65536 + skip) bytes for every skip tried.
TEST(DeinterleaveTest, TakesEvenBytesAsChannel1AndOddAsChannel2AfterTheSkip) {
    std::mt19937 gen(11);
    std::vector<std::uint8_t> raw(262152);
    for (auto& b : raw) b = static_cast<std::uint8_t>(gen());
    for (std::size_t skip : {pp::SkipDefault, pp::SkipPulseCurrent}) {
        Samples ch1(pp::ChannelSamples), ch2(pp::ChannelSamples);
        pp::deinterleave(raw, skip, ch1, ch2);
        Samples want1, want2;
        ref::deinterleave(raw, skip, want1, want2);
        EXPECT_EQ(ch1, want1) << "skip " << skip;
        EXPECT_EQ(ch2, want2) << "skip " << skip;
    }
}

// 220 bytes are 110 pairs, so after a skip of 100 only pairs 0..9 exist. The later slots must be
// overwritten with 0 rather than keep the -1 they held. A skip of 500 lies wholly past the end and
// leaves all zeros.
TEST(DeinterleaveTest, SamplesBeyondAShortReadOutAreZero) {
    const std::vector<std::uint8_t> raw(2 * 110, 7);  // ten sample points after a skip of 100
    Samples ch1(20, -1), ch2(20, -1);
    pp::deinterleave(raw, 100, ch1, ch2);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(ch1[i], i < 10 ? 7 : 0) << i;
        EXPECT_EQ(ch2[i], i < 10 ? 7 : 0) << i;
    }
    pp::deinterleave(raw, 500, ch1, ch2);
    EXPECT_EQ(ch1, Samples(20, 0));
}

TEST(SmoothRunningTest, MatchesTheRunningAverageOfTheRule) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Samples wave = randomSamples(pp::ChannelSamples, seed);
        Samples want = wave;
        ref::smoothRunning(want);
        pp::smoothRunning(wave);
        EXPECT_EQ(wave, want) << "seed " << seed;
    }
    // Samples of any size, and two channels at once.
    Samples wide = randomSamples(1000, 4, -2147483647 - 1, 2147483647);
    Samples other = randomSamples(1000, 6, -2147483647 - 1, 2147483647);
    Samples wantWide = wide, wantOther = other;
    ref::smoothRunning(wantWide);
    ref::smoothRunning(wantOther);
    pp::smoothRunning(wide, other);
    EXPECT_EQ(wide, wantWide);
    EXPECT_EQ(other, wantOther);
    // The average runs on the already smoothed neighbour: 0,0,9,0 -> 0,3,4,0.
    Samples small{0, 0, 9, 0};
    // Traced: w[1] = (0 + 0 + 9) / 3 = 3, then w[2] = (3 + 9 + 0) / 3 = 4, not the 3 that the
    // unsmoothed neighbours would give.
    pp::smoothRunning(small);
    EXPECT_EQ(small, (Samples{0, 3, 4, 0}));
}

TEST(FromReadoutTest, EqualsDeinterleaveThenTheTreatment) {
    // Random bytes, the rails, and full swings that give every kind of sum.
    std::mt19937 random(11);
    // This is exactly enough bytes for a full channel after SkipDefault plus three spare pairs.
    // The smaller skip therefore reads further into the same buffer.
    std::vector<std::uint8_t> noisy(2 * (pp::SkipDefault + pp::ChannelSamples) + 6);
    for (auto& b : noisy) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> swings(noisy.size());
    for (std::size_t i = 0; i < swings.size(); ++i) swings[i] = (i / 2 + i / 7) % 3 == 0 ? 255 : 0;
    for (const auto& raw : {noisy, swings, std::vector<std::uint8_t>(noisy.size(), 255),
                            std::vector<std::uint8_t>(noisy.size(), 0)}) {
        for (const std::size_t skip : {pp::SkipDefault, pp::SkipPulseCurrent - 47}) {
            Samples ch1(pp::ChannelSamples), ch2(pp::ChannelSamples);
            Samples want1(pp::ChannelSamples), want2(pp::ChannelSamples);
            // The expected channels come from pp::deinterleave, which the tests above already hold
            // to the reference.
            pp::deinterleave(raw, skip, want1, want2);
            Samples stretched(pp::ChannelSamples), wantStretched(pp::ChannelSamples);
            // The stretch is taken before want1 is smoothed in place, because
            // interpolatedFromReadout stretches the unsmoothed channel 1.
            ref::interpolate2x(want1, wantStretched);
            ref::smoothRunning(want1);
            ref::smoothRunning(want2);
            ASSERT_TRUE(pp::smoothedFromReadout(raw, skip, ch1, ch2));
            EXPECT_EQ(ch1, want1) << "skip " << skip;
            EXPECT_EQ(ch2, want2) << "skip " << skip;
            // Channel 2 is reset to -1 so the second call must write its smoothed values itself
            // rather than pass on those left by the first call.
            ch2.assign(ch2.size(), -1);
            ASSERT_TRUE(pp::interpolatedFromReadout(raw, skip, stretched, ch2));
            EXPECT_EQ(stretched, wantStretched) << "skip " << skip;
            EXPECT_EQ(ch2, want2) << "skip " << skip;
        }
    }
}

// The smoothing takes two steps at a time; odd and even lengths end differently.
TEST(FromReadoutTest, EveryShortLengthMatchesTheRule) {
    std::mt19937 random(17);
    // 40 pairs cover a skip of 1 plus the longest count of 13.
    std::vector<std::uint8_t> raw(2 * 40);
    for (auto& b : raw) b = static_cast<std::uint8_t>(random());
    // Counts 3..13 take in both odd and even lengths, so both ways the two-step smoothing can end
    // are compared with the one-step reference.
    for (std::size_t count = 3; count <= 13; ++count) {
        SCOPED_TRACE(count);
        Samples ch1(count), ch2(count), want1(count), want2(count);
        pp::deinterleave(raw, 1, want1, want2);
        Samples wantStretched(count);
        // The reference stretches whole shots only; the general way is held to
        // it on those by the tests above.
        if (count % 2 == 0) pp::interpolate2x(want1, wantStretched);
        // Smoothing runs after the stretch was taken from the unsmoothed want1, just as in the
        // test above.
        ref::smoothRunning(want1);
        ref::smoothRunning(want2);
        ASSERT_TRUE(pp::smoothedFromReadout(raw, 1, ch1, ch2));
        EXPECT_EQ(ch1, want1);
        EXPECT_EQ(ch2, want2);
        // Only even lengths are stretched, since interpolate2x throws on an odd output.
        if (count % 2 == 0 && count >= 4) {
            Samples stretched(count);
            ASSERT_TRUE(pp::interpolatedFromReadout(raw, 1, stretched, ch2));
            EXPECT_EQ(stretched, wantStretched);
            EXPECT_EQ(ch2, want2);
        }
    }
}

TEST(FromReadoutTest, ShortReadOutsAndUnfitBuffersAreLeftToTheGeneralWay) {
    // 239 bytes are one short of 120 pairs, so after a skip of 100 only 19 whole pairs exist. A
    // 20-sample buffer cannot be filled, while a 19-sample one can.
    const std::vector<std::uint8_t> raw(2 * (100 + 20) - 1, 9);
    Samples ch1(20, -1), ch2(20, -1), shorter(19, -1), other(19, -1);
    EXPECT_FALSE(pp::smoothedFromReadout(raw, 100, ch1, ch2));
    // Channel buffers of different lengths are refused as well.
    EXPECT_FALSE(pp::smoothedFromReadout(raw, 100, ch1, shorter));
    EXPECT_FALSE(pp::interpolatedFromReadout(raw, 100, ch1, ch2));
    EXPECT_FALSE(pp::interpolatedFromReadout(raw, 100, shorter, other));  // odd
    // A refusal must leave the buffers as they were, here still all -1.
    EXPECT_EQ(ch1, Samples(20, -1));
    EXPECT_EQ(ch2, Samples(20, -1));
    // 2 * (100 + 19) = 238 bytes fit within the 239 given, so the fast path accepts this pair.
    EXPECT_TRUE(pp::smoothedFromReadout(raw, 100, shorter, other));
}

TEST(Interpolate2xTest, MatchesTheRuleOnRandomInput) {
    // The second source spans the whole int32 range, so the two- and three-sample sums overflow
    // int32 unless they are widened.
    for (const Samples& src : {randomSamples(pp::ChannelSamples, 5),
                               randomSamples(pp::ChannelSamples, 8, -2147483647 - 1, 2147483647)}) {
        Samples out(pp::ChannelSamples), want(pp::ChannelSamples);
        pp::interpolate2x(src, out);
        ref::interpolate2x(src, want);
        EXPECT_EQ(out, want);
        // The ends follow the reference: out[0] copies src[0] and out[65535] copies src[32768].
        // Only the first half of the source, plus one sample, feeds the output.
        EXPECT_EQ(out[0], src[0]);
        EXPECT_EQ(out[65535], src[32768]);
    }
}

TEST(Interpolate2xTest, RefusesBuffersThatDoNotFit) {
    // An odd output length and an output longer than the source are both rejected with
    // std::length_error.
    Samples src(10), odd(7), big(40);
    EXPECT_THROW(pp::interpolate2x(src, odd), std::length_error);
    EXPECT_THROW(pp::interpolate2x(src, big), std::length_error);
}

TEST(FindOnsetTest, FirstSampleMoreThanThreeFromTheReference) {
    struct Case {
        std::size_t at;
        std::int32_t value;
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {40, 132, 40},            // 4 away
        {40, 131, std::nullopt},  // 3 away is still the baseline
        {40, 124, 40},            // below as well as above
        {0, 200, 0},
        {300, 140, 300},  // the last sample searched
        {301, 140, std::nullopt},
    };
    // Each case changes one sample of a flat wave at 128, so only that sample can count as the
    // onset. An index past 300 is outside the search and gives nullopt.
    for (const Case& c : cases) {
        Samples wave(1000, 128);
        wave[c.at] = c.value;
        EXPECT_EQ(pp::findOnset(wave, 128), c.want) << "at " << c.at << " value " << c.value;
    }
    // A wave of five samples, shorter than the 301-sample window, with no departure gives nullopt.
    EXPECT_EQ(pp::findOnset(Samples(5, 0), 0), std::nullopt);
}

TEST(ShiftedCopyTest, MatchesTheRuleForEveryOffsetInPlaceOrNot) {
    // The source is one sample longer than the destination. This lets the in-place run keep a slot
    // past the copy, which must stay untouched.
    const Samples src = randomSamples(65537, 9, -1000, 1000);
    // The offsets include 0, small shifts either way, shifts that reach or pass the last index
    // 65535, and shifts past 0 by more than the whole length. Every source index is clamped to
    // 0..last.
    const std::int64_t offsets[] = {0, 1, 29, -5, 65530, 65535, 65536, 70000, -65536, -70000};
    for (std::int64_t offset : offsets) {
        Samples want(65536);
        ref::shiftedCopy(src, want, offset, 65535);

        Samples separate(65536, 0);
        pp::shiftedCopy(src, separate, offset, 65535);
        EXPECT_EQ(separate, want) << "offset " << offset;

        Samples inPlace = src;
        // The destination here is the source's own first 65536 slots. With a negative offset, a
        // plain forward loop would reread slots it had already overwritten, yet the result must
        // still equal the separate copy.
        pp::shiftedCopy(inPlace, std::span(inPlace).first(65536), offset, 65535);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), inPlace.begin()))
            << "in place, offset " << offset;
        EXPECT_EQ(inPlace[65536], src[65536]) << "past the copy, offset " << offset;
    }
}

TEST(ShiftedCopyTest, LastIndexIsLimitedToTheSourceAndAnEmptySourceGivesZeros) {
    const Samples src{1, 2, 3};
    Samples dst(6, -1);
    pp::shiftedCopy(src, dst, 1, 65535);
    // The last index 65535 is cut to the source's last index 2. With offset 1 the destination
    // reads 2, 3, and then 3 for every later slot.
    EXPECT_EQ(dst, (Samples{2, 3, 3, 3, 3, 3}));
    // An empty source has no index to clamp to, and the destination is filled with zeros.
    pp::shiftedCopy(Samples{}, dst, 0, 65535);
    EXPECT_EQ(dst, Samples(6, 0));
}

}  // namespace
}  // namespace korvan::app
