#include "cable_physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "line_response.h"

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
    // Half a sample (6.25 ns) into a single-pole edge of 4 ns 10-90 % rise
    // (tau = 4 / 2.2 ns): 10 V (1 - exp(-6.25 / 1.82)) = 9.68 V.
    EXPECT_NEAR(v[0], 9.68, 0.02);
    // On the 200 ns plateau the launch creeps up by a few mV: the loss makes
    // the cable's impedance grow towards low frequencies.
    EXPECT_NEAR(v[10], 10, 0.02);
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

Scenario lossless(double velocity, double length, CableEnd end = CableEnd::Open) {
    Scenario s = cable(velocity, length, end);
    s.cable.attenuation = 0;
    s.cable.dispersion = 0;
    return s;
}

// Scenario of a cable given by its constants: 30 ohm, 172 m/us and a dc
// resistance R of 10 ohm/km, nothing else.
Scenario resistiveCable(double length) {
    Scenario s = cable(172, length);
    LineConstants line;
    line.inductance = 30 / 172e6;
    line.capacitance = 1 / (30 * 172e6);
    line.resistance = 10e-3;
    s.cable.constants = line;
    return s;
}

TEST(CablePhysicsTest, EchoFrontFallsByTheLineLossOverItsPath) {
    // The front of a step on a line of R, L, C arrives weakened by exactly
    // exp(-alpha x), alpha = R / (2 Z0) = 0.01 / 60 per metre (then it creeps
    // on with the time constant 2 L / R = 35 us, which adds < 0.1 % in the
    // 37 ns read here). Open fault: 10 V (1 + rho_s) exp(-alpha 2 d), rho_s =
    // (50 - 30) / (50 + 30) = 0.25.
    for (double distance : {500.0, 1000.0, 2000.0}) {
        SCOPED_TRACE(distance);
        Scenario s = resistiveCable(distance + 500);
        s.faults = {fault(distance, FaultKind::Open)};
        const auto v = shoot(s, ShotKind::Pulse, 5, 4000);  // 2 us pulse
        const auto onset = static_cast<std::size_t>(samplesFor(distance, 172));
        const double front = v[onset + 3] - v[onset - 3];
        const double expected = 10 * 1.25 * std::exp(-0.01 / 60 * 2 * distance);
        EXPECT_NEAR(front, expected, 0.015 * expected);
    }
}

TEST(CablePhysicsTest, DielectricLossSlowsTheEdgeInProportionToThePath) {
    // A cable whose only loss is its dispersion D = 100 ns/km (a loss tangent,
    // so the loss grows with f): the echo's 10-90 % rise is D times the
    // two-way path, and its final height the lossless 12.5 V.
    for (double distance : {1000.0, 2000.0}) {
        SCOPED_TRACE(distance);
        Scenario s = lossless(172, distance + 1000);
        s.cable.dispersion = 100;
        s.faults = {fault(distance, FaultKind::Open)};
        const auto v = shoot(s, ShotKind::Pulse, 7, 8000);  // 10 us pulse
        const auto at = static_cast<std::size_t>(samplesFor(distance, 172)) - 40;
        std::size_t low = at, high = at;
        while (v[low] < 0.1 * 12.5) ++low;
        while (v[high] < 0.9 * 12.5) ++high;
        const double rise = static_cast<double>(high - low) * kDt;
        const double expected = 100 * 2 * distance / 1000;
        EXPECT_NEAR(rise, expected, 0.1 * expected + kDt);
    }
}

TEST(CablePhysicsTest, EchoHeightIsTheReflectionTimesTheArrivalFactor) {
    // Lossless 30 ohm line, 50 ohm source: an echo reads 10 V (1 + rho_s) rho,
    // rho_s = 0.25, on the plateau of a 500 ns pulse.
    struct Case {
        FaultKind kind;
        std::optional<double> resistance;
        double ratio;
        double rho;
    };
    const Case cases[] = {
        {FaultKind::Short, std::nullopt, 1, -1},         // dead short
        {FaultKind::Short, 15.0, 1, -30.0 / 60},         // 15 || 30 = 10 ohm: -Z / (2 R + Z)
        {FaultKind::Short, 90.0, 1, -30.0 / 210},        // -30 / 210
        {FaultKind::Open, std::nullopt, 1, 1},           // clean break
        {FaultKind::Open, 60.0, 1, 60.0 / 120},          // series R / (R + 2 Z)
        {FaultKind::Impedance, std::nullopt, 1.5, 0.2},  // 45 ohm on: (45 - 30) / 75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rho);
        Scenario s = lossless(172, 1500);
        s.cable.impedance = 30;
        s.faults = {fault(600, c.kind)};
        s.faults[0].resistance = c.resistance;
        s.faults[0].ratio = c.ratio;
        const auto v = shoot(s, ShotKind::Pulse, 3, 1000);
        const auto middle = static_cast<std::size_t>(samplesFor(600, 172)) + 20;
        EXPECT_NEAR(v[middle], 12.5 * c.rho, 0.01);
    }
}

TEST(CablePhysicsTest, StrongEchoReturnsAgainAtTwiceItsTime) {
    // Lossless, open end, 30 ohm cable, 50 ohm source: rho_s = +0.25. The
    // echo reads 10 (1 + rho_s) = 12.5 V; a part rho_s of it goes out again
    // and comes back 12.5 rho_s = 3.125 V at twice the time, then 0.78 V.
    Scenario s = lossless(160, 600);
    ASSERT_DOUBLE_EQ(sourceReflection(s), 0.25);
    const auto v = shoot(s, ShotKind::Pulse, 1, 4000);
    const auto first = static_cast<std::size_t>(samplesFor(600, 160));
    const auto second = static_cast<std::size_t>(samplesFor(1200, 160));
    const auto third = static_cast<std::size_t>(samplesFor(1800, 160));
    EXPECT_NEAR(static_cast<double>(firstDeviation(v, first / 2, 0.05)), samplesFor(600, 160), 1.0);
    EXPECT_NEAR(static_cast<double>(firstDeviation(v, first + 20, 0.05)), samplesFor(1200, 160),
                1.0);
    EXPECT_NEAR(v[first + 4], 12.5, 0.01);
    EXPECT_NEAR(v[second + 4], 3.125, 0.01);
    EXPECT_NEAR(v[third + 4], 0.78125, 0.01);
}

TEST(CablePhysicsTest, MatchedSourceGivesNoSecondEcho) {
    Scenario s = lossless(160, 600);
    s.instrument.sourceImpedance = s.cable.impedance;
    const auto v = shoot(s, ShotKind::Pulse, 1, 4000);
    // Matched: the echo reads 10 V (1 + 0) = 10 V, and nothing after it.
    EXPECT_NEAR(v[static_cast<std::size_t>(samplesFor(600, 160)) + 4], 10, 0.01);
    EXPECT_EQ(firstDeviation(v, static_cast<std::size_t>(samplesFor(600, 160)) + 20, 1e-3), -1);
}

TEST(CablePhysicsTest, NothingShowsBehindADeadShort) {
    // Whatever lies behind a dead short (here: the far end open or shorted,
    // and a break in between) leaves the trace as it is.
    Scenario open = cable(172, 1000, CableEnd::Open);
    open.faults = {fault(400, FaultKind::Short)};
    Scenario other = cable(172, 1000, CableEnd::Short);
    other.faults = {fault(400, FaultKind::Short), fault(700, FaultKind::Open)};
    const auto a = shoot(open, ShotKind::Pulse, 1, 4000);
    const auto b = shoot(other, ShotKind::Pulse, 1, 4000);
    for (std::size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 1e-9) << "sample " << k;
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

TEST(CablePhysicsTest, ResponseOfAVerySlowLongCableIsCutNotGrownWithoutBound) {
    // 200 km at 1 m/us takes 12 round trips = 4.8 s to come to rest: 3.8e8
    // samples of 12.5 ns. The transform stops at 2^20 points and the samples
    // after what it covers read 0; the launch is there as on any cable.
    Scenario s = cable(1, 200000);
    ResponseRequest request;
    request.pulseWidthNs = 200;
    request.sampleIntervalNs = kDt;
    constexpr std::size_t samples = std::size_t{1} << 20;
    request.recordEndNs = samples * kDt;
    const LineResponse response(s, request);
    EXPECT_LE(response.fftLength(), samples);
    EXPECT_EQ(response.fineStepNs(), kDt);
    std::vector<double> v(samples);
    response.channel1(0, v);
    EXPECT_NEAR(v[5], 10, 0.05);
    // The transform's 2^20 points hold 2^20 / 1.5 samples of the record.
    EXPECT_NE(v[samples / 2], 0);
    EXPECT_EQ(v[samples * 2 / 3 + 1], 0);
    // A second record of the same shot is served by it, not worked out again.
    EXPECT_TRUE(response.serves(request));
}

TEST(CablePhysicsTest, ResponseForARecordBeforeTheLaunchServesNoLaterRecord) {
    ResponseRequest before;
    before.pulseWidthNs = 200;
    before.sampleIntervalNs = kDt;
    before.recordEndNs = -10 * kDt;  // every sample lies before the launch
    const LineResponse empty(cable(172, 1000), before);
    ResponseRequest after = before;
    after.recordEndNs = 100 * kDt;
    EXPECT_TRUE(empty.serves(before));
    EXPECT_FALSE(empty.serves(after));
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
