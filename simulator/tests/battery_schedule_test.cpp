/*
 * Checks BatterySchedule parsing and lookup. A default schedule holds 80, and a plain number is a
 * constant level. A list of start:level steps holds each level from its start until the next, and
 * the first level also before it begins.
 */
#include "battery_schedule.h"

#include <gtest/gtest.h>

namespace korvansim {
namespace {

TEST(BatteryScheduleTest, ConstantAndSteps) {
    EXPECT_EQ(BatterySchedule{}.levelAt(1000), 80);
    EXPECT_EQ(BatterySchedule::parse("78").levelAt(0), 78);
    EXPECT_EQ(BatterySchedule::parse("78").levelAt(1e6), 78);

    const auto steps = BatterySchedule::parse("0:80,60:71,120.5:60");
    EXPECT_EQ(steps.levelAt(0), 80);
    EXPECT_EQ(steps.levelAt(59.9), 80);
    EXPECT_EQ(steps.levelAt(60), 71);
    EXPECT_EQ(steps.levelAt(120.4), 71);
    EXPECT_EQ(steps.levelAt(121), 60);
    // Before a first step that starts later, its level holds.
    EXPECT_EQ(BatterySchedule::parse("10:75").levelAt(0), 75);
    // The whole byte, up to 255.
    EXPECT_EQ(BatterySchedule::parse("255").levelAt(0), 255);
    EXPECT_EQ(BatterySchedule::parse("0:0,5:255").levelAt(5), 255);
}

TEST(BatteryScheduleTest, MalformedSpecsAreRefused) {
    // Each spec must throw std::invalid_argument; it is streamed into the failure message, so a
    // failing case names itself.
    for (const char* levels :
         {"", "x", "256", "-1", "0:80,", "0:80,30", "0:80,30:", ":80", "0:80,0:70", "30:80,10:70",
          "a:80", "0:80;60:71", "1e999:80", "-1:80", "-0.5:80", "0:256"}) {
        EXPECT_THROW(BatterySchedule::parse(levels), std::invalid_argument) << levels;
    }
}

}  // namespace
}  // namespace korvansim
