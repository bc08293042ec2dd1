// The width of the trace area in samples: the same metres across the screen at
// 12.5 and at 6.25 ns a sample, the whole-part velocity factor, and never
// wider than the recording.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/trace_geometry.h"

namespace korvan::app {
namespace {

TEST(TraceWidthTest, SpansTheRangeAtEitherIntervalAndStopsAtTheRecording) {
    struct Case {
        double velocity;
        std::int32_t lScope;
        double interval;
        std::int32_t width;
    };
    // Worked by hand: floor(300 / v) x range x 12.5 / interval, at most 65536.
    const Case cases[] = {
        {172, 1000, 12.5, 1000},  // 1000 x 12.5 ns x 172 m/us / 2 = 1075 m across
        {172, 1000, 6.25, 2000},  // the same 1075 m, not 537.5 m
        {160, 320, 12.5, 320},     {160, 320, 6.25, 640},
        {160, 32767, 6.25, 65534},  // the longest interpolated range
        {160, 32768, 12.5, 32768},  // the shortest smoothed one
        {160, 50000, 12.5, 50000},  // the longest range
        {150, 1000, 6.25, 4000},    // floor(300 / 150) = 2
        {150.5, 1000, 6.25, 2000},  // floor(300 / 150.5) = 1: the factor stays whole
        {100, 1000, 6.25, 6000},    // floor(300 / 100) = 3
        {120, 16384, 6.25, 65536},  // exactly the recording
        {120, 16385, 6.25, 65536},  // 65540 would read past it
        {120, 32768, 12.5, 65536},  // exactly the recording
        {120, 32769, 12.5, 65536},  // 65538
        {100, 50000, 12.5, 65536},  // 150000
        {160, 1000, 25, 500},       // an interval of a stored file
        {160, 101, 25, 50},         // 50.5: the half goes to the even neighbour
        {160, 103, 25, 52},         // 51.5
        {160, 0, 6.25, 0},
    };
    for (const Case& c : cases) {
        std::int32_t width = -1;
        EXPECT_TRUE(traceWidth(c.velocity, c.lScope, c.interval, width));
        EXPECT_EQ(width, c.width) << c.velocity << " m/us, " << c.lScope << " m, " << c.interval
                                  << " ns";
    }
}

TEST(TraceWidthTest, GivesNoWidthWithoutAVelocityAndAnIntervalToCountWith) {
    struct Case {
        double velocity;
        double interval;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 1e-300 m/us gives 3e302 samples a metre, 1e-300 ns 1.25e301: no 32-bit
    // count holds such a width.
    const Case cases[] = {
        {0, 12.5}, {-160, 12.5}, {nan, 12.5}, {inf, 12.5}, {1e-300, 12.5},
        {160, 0},  {160, -6.25}, {160, nan},  {160, inf},  {160, 1e-300},
    };
    for (const Case& c : cases) {
        std::int32_t width = 77;
        EXPECT_FALSE(traceWidth(c.velocity, 400, c.interval, width))
            << c.velocity << " m/us, " << c.interval << " ns";
        EXPECT_EQ(width, 77) << "unchanged";
    }
}

}  // namespace
}  // namespace korvan::app
