#include "normal_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "front_end.h"

namespace korvansim {
namespace {

std::vector<double> draws(std::uint64_t seed, std::size_t count) {
    NormalNoise noise(seed);
    std::vector<double> out(count);
    for (double& x : out) x = noise.next();
    return out;
}

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(NormalNoiseTest, OneSeedRepeatsItsSequenceAndAnotherDoesNot) {
    EXPECT_EQ(draws(7, 1000), draws(7, 1000));
    EXPECT_NE(draws(7, 1000), draws(8, 1000));
}

// Fixed seeds, so these figures are the same on every run; the bounds are
// several standard errors wide and a generator with a wrong layer table, a
// lost tail or a biased sign misses them by far.
TEST(NormalNoiseTest, FollowsTheStandardNormalDistribution) {
    constexpr std::size_t Count = 400000;
    std::vector<double> x = draws(20240611, Count);
    double sum = 0, squares = 0;
    std::size_t beyondTailStart = 0, positive = 0;
    for (const double v : x) {
        sum += v;
        squares += v * v;
        beyondTailStart += std::abs(v) > 3.442619855899;
        positive += v > 0;
    }
    EXPECT_NEAR(sum / Count, 0.0, 0.006);
    EXPECT_NEAR(std::sqrt(squares / Count), 1.0, 0.005);
    EXPECT_NEAR(static_cast<double>(positive) / Count, 0.5, 0.003);
    // 2 (1 - Phi(3.4426)) of the draws: about 230 of them come from the tail.
    const double tailExpected = 2 * (1 - normalCdf(3.442619855899)) * Count;
    EXPECT_NEAR(static_cast<double>(beyondTailStart), tailExpected, 5 * std::sqrt(tailExpected));

    // Kolmogorov-Smirnov distance to the normal distribution: 1.95 / sqrt(n)
    // is its 0.1 % critical value.
    std::sort(x.begin(), x.end());
    double distance = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        const double f = normalCdf(x[i]);
        distance = std::max(
            {distance, f - static_cast<double>(i) / Count, static_cast<double>(i + 1) / Count - f});
    }
    EXPECT_LT(distance, 1.95 / std::sqrt(static_cast<double>(Count)));
}

// The converter's counts with this generator against the plain reference,
// std::normal_distribution, for the noise levels the scenarios give (about
// 0.35 counts at a low gain, a few counts at a high one) and baselines
// between two counts, where the rounding shows any skew.
TEST(NormalNoiseTest, ConverterCountsMatchThePlainReference) {
    struct Case {
        double baseline;
        double noiseCounts;
    };
    constexpr std::size_t Count = 200000;
    for (const Case c : {Case{128.0, 0.36}, Case{128.3, 0.36}, Case{127.5, 1.0}, Case{64.8, 2.5}}) {
        SCOPED_TRACE(testing::Message()
                     << "baseline " << c.baseline << ", noise " << c.noiseCounts);
        const std::vector<double> quiet(Count, 0.0);
        NormalNoise noise(99);
        const auto fast =
            digitize(quiet, ChannelConversion{4, c.baseline, false, c.noiseCounts}, noise);

        std::mt19937_64 random(99);
        std::normal_distribution<double> reference(0.0, c.noiseCounts);
        std::array<double, 256> expected{}, got{};
        for (std::size_t i = 0; i < Count; ++i) {
            const double counts = std::nearbyint(c.baseline + reference(random));
            expected[static_cast<std::size_t>(std::clamp(counts, 0.0, 255.0))] += 1.0 / Count;
            got[fast[i]] += 1.0 / Count;
        }
        for (std::size_t k = 0; k < 256; ++k) {
            // Three standard errors of both histograms' bins, and a floor.
            const double bound = 3 * std::sqrt(2 * expected[k] / Count) + 1e-4;
            EXPECT_NEAR(got[k], expected[k], bound) << "count " << k;
        }
    }
}

}  // namespace
}  // namespace korvansim
