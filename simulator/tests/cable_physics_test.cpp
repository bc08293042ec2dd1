#include "cable_physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace korvansim {
namespace {

Scenario cable(double velocity, double length, CableEnd end = CableEnd::Open) {
    Scenario s;
    s.cable.velocity = velocity;
    s.cable.length = length;
    s.cable.end = end;
    return s;
}

FaultSpec fault(double distance, FaultKind kind) {
    FaultSpec f;
    f.name = "fault";
    f.distance = distance;
    f.kind = kind;
    return f;
}

constexpr double kDt = 12.5;

std::vector<double> shoot(const Scenario& s, ShotKind kind = ShotKind::Pulse, int code = 2,
                          std::size_t samples = 8000, double dt = kDt) {
    ShotParameters shot;
    shot.kind = kind;
    shot.pulseWidthNs = pulseWidthNs(code);
    shot.sampleIntervalNs = dt;
    shot.sampleCount = samples;
    return simulateShot(s, shot).channel1;
}

// First sample at or after `from` whose value differs from 0 by more than threshold.
std::ptrdiff_t firstDeviation(const std::vector<double>& v, std::size_t from, double threshold) {
    for (std::size_t i = from; i < v.size(); ++i) {
        if (std::abs(v[i]) > threshold) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Number of samples at which |v| is above half the peak of the echo
// starting near index `at`.
int widthAtHalfPeak(const std::vector<double>& v, std::size_t at, std::size_t span) {
    const auto begin = v.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = v.begin() + static_cast<std::ptrdiff_t>(std::min(at + span, v.size()));
    const double peak = std::abs(*std::max_element(
        begin, end, [](double a, double b) { return std::abs(a) < std::abs(b); }));
    return static_cast<int>(
        std::count_if(begin, end, [&](double x) { return std::abs(x) > peak / 2; }));
}

double samplesFor(double distance, double velocity) {
    return 2 * distance / (velocity / 1000.0) / kDt;
}

TEST(CablePhysicsTest, ReflectionCoefficientFollowsTheImpedances) {
    EXPECT_DOUBLE_EQ(reflectionCoefficient(30, 30), 0);
    EXPECT_DOUBLE_EQ(reflectionCoefficient(30, 0), -1);
    EXPECT_DOUBLE_EQ(reflectionCoefficient(30, 1e300), 1);
    EXPECT_DOUBLE_EQ(reflectionCoefficient(30, 50), 0.25);
    EXPECT_DOUBLE_EQ(reflectionCoefficient(50, 30), -0.25);
}

TEST(CablePhysicsTest, ReflectorsOfEachKind) {
    Scenario s = cable(172, 2000, CableEnd::Short);
    s.cable.impedance = 30;
    s.faults = {fault(100, FaultKind::Short), fault(200, FaultKind::Open),
                fault(300, FaultKind::Impedance), fault(400, FaultKind::Arc)};
    s.faults[0].resistance = 15;  // shunt: 15 || 30 = 10 ohm
    s.faults[1].resistance = 60;  // series: 60 + 30 = 90 ohm
    s.faults[2].ratio = 1.5;      // 45 ohm from here on
    const auto plain = reflectorsOf(s, false);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_DOUBLE_EQ(plain[0].rho, -0.5);
    EXPECT_DOUBLE_EQ(plain[1].rho, 0.5);
    EXPECT_DOUBLE_EQ(plain[2].rho, 0.2);
    EXPECT_NEAR(plain[3].rho, 0, 1e-4);  // the arc fault before flash-over
    EXPECT_DOUBLE_EQ(plain[4].rho, -1);  // shorted end
    EXPECT_NEAR(plain[0].oneWayNs, 100 / 0.172, 1e-9);
    const auto burning = reflectorsOf(s, true);
    EXPECT_LT(burning[3].rho, -0.9);  // the burning arc is nearly a short
}

TEST(CablePhysicsTest, JointHasAReflectionAtEachSide) {
    Scenario s = cable(220, 900);
    s.faults = {fault(350, FaultKind::Impedance)};
    s.faults[0].ratio = 0.7;
    s.faults[0].span = 3;
    const auto r = reflectorsOf(s, false);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(r[0].rho, 0);
    EXPECT_DOUBLE_EQ(r[1].rho, -r[0].rho);
    EXPECT_NEAR(r[1].oneWayNs - r[0].oneWayNs, 3 / 0.22, 1e-9);
}

TEST(CablePhysicsTest, EchoStartsTwoWayTravelTimeAfterTheLaunch) {
    struct Case {
        double velocity, distance;
        FaultKind kind;
    };
    for (const Case c : {Case{172, 730, FaultKind::Short}, Case{160, 255, FaultKind::Open},
                         Case{220, 1333, FaultKind::Short}, Case{213, 96.4, FaultKind::Open}}) {
        SCOPED_TRACE(c.distance);
        Scenario s = cable(c.velocity, c.distance * 3);
        s.faults = {fault(c.distance, c.kind)};
        const auto v = shoot(s, ShotKind::Pulse, 1);
        // The launch (sample 0 is its first sample) is over after 100 ns.
        const auto onset = firstDeviation(v, 20, 0.05);
        ASSERT_GE(onset, 0);
        EXPECT_NEAR(static_cast<double>(onset), samplesFor(c.distance, c.velocity), 1.0);
        EXPECT_EQ(v[static_cast<std::size_t>(onset) + 3] > 0, c.kind == FaultKind::Open);
    }
}

TEST(CablePhysicsTest, LaunchStartsAtSampleZero) {
    const auto v = shoot(cable(172, 1000), ShotKind::Pulse, 2, 100);
    EXPECT_GT(v[0], 5);  // already most of the 10 V launch half a sample in
    EXPECT_NEAR(v[10], 10, 1e-6);
    ShotParameters before;
    before.sampleIntervalNs = kDt;
    before.firstSample = -50;
    before.sampleCount = 50;
    const auto quiet = simulateShot(cable(172, 1000), before).channel1;
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](double x) { return x == 0; }));
}

TEST(CablePhysicsTest, WiderPulseGivesWiderEcho) {
    Scenario s = cable(172, 3000);
    s.faults = {fault(1000, FaultKind::Short)};
    const auto at = static_cast<std::size_t>(samplesFor(1000, 172)) - 2;
    int previous = 0;
    for (int code : {1, 2, 3, 4, 5}) {
        const int width = widthAtHalfPeak(shoot(s, ShotKind::Pulse, code, 20000), at, 400);
        EXPECT_GT(width, previous) << "code " << code;
        EXPECT_NEAR(width * kDt, pulseWidthNs(code), 3 * kDt + pulseWidthNs(code) * 0.1)
            << "code " << code;
        previous = width;
    }
}

TEST(CablePhysicsTest, FartherEchoesAreWeakerAndSlower) {
    const auto echo = [](double distance) {
        Scenario s = cable(172, distance + 1000);
        s.faults = {fault(distance, FaultKind::Open)};
        const auto v = shoot(s, ShotKind::Pulse, 3, 40000);
        const auto at = static_cast<std::size_t>(samplesFor(distance, 172));
        const double peak = *std::max_element(v.begin() + static_cast<std::ptrdiff_t>(at),
                                              v.begin() + static_cast<std::ptrdiff_t>(at) + 80);
        // 10 % to 90 % of the peak, in samples.
        std::size_t low = at, high = at;
        while (v[low] < 0.1 * peak) ++low;
        while (v[high] < 0.9 * peak) ++high;
        return std::pair<double, std::size_t>{peak, high - low};
    };
    const auto [nearPeak, nearRise] = echo(300);
    const auto [farPeak, farRise] = echo(3000);
    EXPECT_LT(farPeak, 0.8 * nearPeak);
    EXPECT_GT(farRise, nearRise);
}

TEST(CablePhysicsTest, StrongEchoReturnsAgainAtTwiceItsTime) {
    Scenario s = cable(160, 600);  // open end, 30 ohm cable, 50 ohm source: rho_s = +0.25
    ASSERT_GT(sourceReflection(s), 0);
    const auto v = shoot(s, ShotKind::Pulse, 1, 4000);
    const auto first = static_cast<std::size_t>(samplesFor(600, 160));
    const auto second = static_cast<std::size_t>(samplesFor(1200, 160));
    EXPECT_NEAR(static_cast<double>(firstDeviation(v, first / 2, 0.05)), samplesFor(600, 160), 1.0);
    EXPECT_NEAR(static_cast<double>(firstDeviation(v, first + 20, 0.05)), samplesFor(1200, 160),
                1.0);
    EXPECT_GT(v[second + 4], 0);
    EXPECT_LT(v[second + 4], v[first + 4] / 2);
}

TEST(CablePhysicsTest, MatchedSourceGivesNoSecondEcho) {
    Scenario s = cable(160, 600);
    s.instrument.sourceImpedance = s.cable.impedance;
    const auto v = shoot(s, ShotKind::Pulse, 1, 4000);
    EXPECT_EQ(firstDeviation(v, static_cast<std::size_t>(samplesFor(600, 160)) + 20, 1e-6), -1);
}

TEST(CablePhysicsTest, NothingShowsBehindADeadShort) {
    Scenario s = cable(172, 1000, CableEnd::Open);
    s.faults = {fault(400, FaultKind::Short)};
    s.instrument.sourceImpedance = s.cable.impedance;  // no second echoes either
    const auto v = shoot(s, ShotKind::Pulse, 1, 4000);
    EXPECT_EQ(firstDeviation(v, static_cast<std::size_t>(samplesFor(400, 172)) + 20, 1e-6), -1);
}

TEST(CablePhysicsTest, ArcFaultShowsOnlyWhileTheArcBurns) {
    Scenario s = cable(168, 3200);
    s.faults = {fault(1260, FaultKind::Arc)};
    const auto at = static_cast<std::size_t>(samplesFor(1260, 168));
    const auto plain = shoot(s, ShotKind::Pulse, 3, 12000);
    const auto arc = shoot(s, ShotKind::ArcPulse, 3, 12000);
    EXPECT_LT(std::abs(plain[at + 10]), 0.01);
    EXPECT_LT(arc[at + 10], -5);
    EXPECT_NEAR(static_cast<double>(firstDeviation(arc, 60, 0.05)), samplesFor(1260, 168), 1.0);
}

TEST(CablePhysicsTest, ImpulseCurrentPulsesRepeatEveryRoundTripAndDecay) {
    Scenario s = cable(170, 5000);
    s.faults = {fault(2100, FaultKind::Arc)};
    const auto v = shoot(s, ShotKind::ImpulseCurrent, 2, 20000);
    const double period = samplesFor(2100, 170);
    double previousPeak = 1e9;
    for (int n = 0; n < 4; ++n) {
        const auto start = static_cast<std::size_t>(std::max(0.0, n * period - 5));
        // Later pulses are weak and slow: look for their very first rise.
        const auto onset = firstDeviation(v, start, 0.005);
        EXPECT_NEAR(static_cast<double>(onset), n * period, 1.0) << "pulse " << n;
        const double peak = *std::max_element(v.begin() + onset, v.begin() + onset + 40);
        EXPECT_GT(peak, 0) << "pulse " << n;
        EXPECT_LT(peak, previousPeak) << "pulse " << n;
        previousPeak = peak;
    }
}

TEST(CablePhysicsTest, OutputCableDelaysEverything) {
    Scenario s = cable(172, 2000);
    s.faults = {fault(500, FaultKind::Short)};
    s.output.length = 30;
    s.output.velocity = 200;
    ShotParameters shot;
    shot.pulseWidthNs = 100;
    shot.sampleIntervalNs = kDt;
    shot.sampleCount = 2000;
    const auto record = simulateShot(s, shot);
    const double outputSamples = 2 * 30 / 0.2 / kDt;
    EXPECT_NEAR(static_cast<double>(firstDeviation(record.channel1, 20, 0.05)),
                samplesFor(500, 172) + outputSamples, 1.0);
    // Channel 2 sees the launch arrive at the connector, one way down the output cable.
    EXPECT_NEAR(static_cast<double>(firstDeviation(record.channel2, 0, 0.05)), outputSamples / 2,
                1.0);
}

TEST(CablePhysicsTest, ForcedTriggerRecordsNothing) {
    Scenario s = cable(172, 1000);
    const auto v = shoot(s, ShotKind::None, 2, 500);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0; }));
}

TEST(CablePhysicsTest, PulseWidthCodes) {
    EXPECT_EQ(pulseWidthNs(0), 50);
    EXPECT_EQ(pulseWidthNs(2), 200);
    EXPECT_EQ(pulseWidthNs(4), 1000);
    EXPECT_EQ(pulseWidthNs(7), 10000);
}

}  // namespace
}  // namespace korvansim
