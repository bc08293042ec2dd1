// The distance between the cursors: the two-way time, the velocity and the
// output cable's delay give the one-way distance, cut (never rounded) to one
// decimal below 100 m and to whole metres above.

#include <gtest/gtest.h>

#include <string>

#include "cursor_fixture.h"
#include "display/distance.h"

namespace korvan::app::testing {
namespace {

struct DistanceCase {
    std::int32_t t1, t2;
    double velocity;
    std::int16_t outCableNs;
    const char* time;
    const char* distance;
};

class CursorDistanceTest : public CursorFixture,
                           public ::testing::WithParamInterface<DistanceCase> {};

// At 12.5 ns per sample and 160 m/us a sample is 1 m; 0.08 m per ns of delay.
INSTANTIATE_TEST_SUITE_P(
    Formats, CursorDistanceTest,
    ::testing::Values(DistanceCase{1000, 3000, 160, 0, "25000.00", "2000"},
                      DistanceCase{3000, 1000, 160, 0, "25000.00", "2000"},  // either order
                      DistanceCase{11, 57, 160, 4, "575.00", "45.6"},        // 45.68 cut
                      DistanceCase{11, 111, 160, 0, "1250.00", "100"},       // 100.0
                      DistanceCase{0, 102, 160, 13, "1275.00", "100"},       // 100.96 cut
                      DistanceCase{0, 1, 160, 13, "12.50", "0"},    // cable longer than the time
                      DistanceCase{0, 3, 172, 0, "37.50", "3.2"}),  // 3.225 cut
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_P(CursorDistanceTest, ShowsTheTimeAndTheCutDistance) {
    const DistanceCase& c = GetParam();
    state().T1 = c.t1;
    state().T2 = c.t2;
    state().SampleInterval = 12.5;
    state().Velocity = c.velocity;
    state().OutCableCoef = c.outCableNs;
    app->cursors().Calculate();
    EXPECT_EQ(ui().lbltimedelay.caption(), c.time);
    EXPECT_EQ(ui().lbldefault.caption(), c.distance);
    EXPECT_EQ(distanceText(state().FaultDistance), c.distance);
}

class CalculateTest : public CursorFixture {};

TEST_F(CalculateTest, AVelocityOfZeroEmptiesTheDistanceAndKeepsTheLastOne) {
    state().T1 = 1000;
    state().T2 = 3000;
    state().FaultDistance = 77;
    state().Velocity = 0;
    app->cursors().Calculate();
    EXPECT_EQ(ui().lbltimedelay.caption(), "25000.00");
    EXPECT_EQ(ui().lbldefault.caption(), "");
    EXPECT_EQ(state().FaultDistance, 77);
}

// A synthetic trace of a cable with a fault at a known distance: the launch
// begins at sample 11 (where every capture puts it) and the reflection where
// the two-way time to the fault ends. Cursors on the two onsets read the
// distance within one sample.
struct Scenario {
    double metres;
    double velocity;
    double sampleNs;
};

class CursorAccuracyTest : public CursorFixture, public ::testing::WithParamInterface<Scenario> {};

INSTANTIATE_TEST_SUITE_P(Cables, CursorAccuracyTest,
                         ::testing::Values(Scenario{20, 160, 6.25}, Scenario{123.4, 172, 6.25},
                                           Scenario{987.6, 201, 12.5}, Scenario{4321, 160, 12.5},
                                           Scenario{39500, 147, 12.5}));

TEST_P(CursorAccuracyTest, CursorsOnTheOnsetsReadTheCableLength) {
    const Scenario& c = GetParam();
    constexpr std::int32_t LaunchOnset = 11;
    constexpr std::int32_t LaunchWidth = 8;
    const double metresPerSample = c.velocity * c.sampleNs * 0.001 / 2;
    const auto reflectionOnset =
        LaunchOnset + static_cast<std::int32_t>(std::lround(c.metres / metresPerSample));
    Wave& wave = state().WaveA;
    std::fill(wave.begin(), wave.end(), 128);
    for (std::int32_t i = LaunchOnset; i < LaunchOnset + LaunchWidth; ++i) wave[i] = 220;
    for (std::int32_t i = reflectionOnset; i < reflectionOnset + 60; ++i) wave[i] = 70;

    state().Velocity = c.velocity;
    state().SampleInterval = c.sampleNs;
    state().OutCableCoef = 0;
    useWidth(reflectionOnset + 1000);
    auto onsetAfter = [&](std::int32_t from) {
        std::int32_t i = from;
        while (wave[i] == wave[from]) ++i;
        return i;
    };
    press(MenuButton::StartCursor);
    app->cursors().PlaceEndCursor(onsetAfter(LaunchOnset + LaunchWidth));
    press(MenuButton::EndCursor);

    EXPECT_EQ(state().T1, LaunchOnset);
    EXPECT_EQ(state().T2, reflectionOnset);
    const double exact = c.velocity * state().DeltT * 0.001 / 2;
    EXPECT_NEAR(exact, c.metres, metresPerSample);
    // The display cuts to whole metres above 100 m, to 0.1 m below.
    const double shown = std::stod(ui().lbldefault.caption());
    EXPECT_LE(exact - shown, c.metres > 100 ? 1.0 : 0.1);
    EXPECT_GE(exact - shown, 0);
}

}  // namespace
}  // namespace korvan::app::testing
