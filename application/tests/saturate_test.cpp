/*
 * Checks clampToInt32 on 64-bit integers and on doubles. Values beyond the int32 range stick at
 * its limits instead of wrapping, doubles drop their fraction toward zero, and NaN gives 0.
 */
#include "core/saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace korvan::app {
namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

TEST(ClampToInt32, WholeNumbersSaturateAtTheLimits) {
    struct Case {
        std::int64_t value;
        std::int32_t expected;
    };
    // One past each limit and the int64 extremes show saturation rather than wraparound.
    for (const Case c : {Case{0, 0}, Case{-5, -5}, Case{Max, Max}, Case{Min, Min},
                         Case{std::int64_t{Max} + 1, Max}, Case{std::int64_t{Min} - 1, Min},
                         Case{std::numeric_limits<std::int64_t>::max(), Max},
                         Case{std::numeric_limits<std::int64_t>::min(), Min}}) {
        EXPECT_EQ(clampToInt32(c.value), c.expected) << c.value;
    }
}

TEST(ClampToInt32, FractionsTruncateAndNanReadsAsZero) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // 3e9 lies beyond the int32 range. The infinities saturate like large finite values, and -2.9
    // goes to -2, not -3.
    for (const Case c :
         {Case{2.9, 2}, Case{-2.9, -2}, Case{3e9, Max}, Case{-3e9, Min}, Case{Inf, Max},
          Case{-Inf, Min}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        EXPECT_EQ(clampToInt32(c.value), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace korvan::app
