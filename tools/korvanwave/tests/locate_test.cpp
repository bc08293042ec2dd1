// Two-ended location on captures rendered by the simulator's cable model: one
// short on a cable of known length, seen from both ends, with the velocity
// written into the files 10 % off the cable's own.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "cable_physics.h"
#include "front_end.h"
#include "scenario.h"
#include "two_ended.h"
#include "wave_files.h"

namespace korvan::wavetool {
namespace {

namespace wf = wavefile;

constexpr double CableLength = 1000;
constexpr double TrueVelocity = 172;
constexpr double SampleInterval = 12.5;
// The launch's sample on the stored trace, before the alignment.
constexpr std::int64_t LaunchIndex = 30;

korvansim::Scenario cableWithShortAt(double metres) {
    return korvansim::parseScenario(
        "[cable]\nvelocity = 172\nlength = 1000\nend = matched\n"
        "[fault]\nkind = short\ndistance = " +
            std::to_string(metres) + "\n",
        "two-ended");
}

// A low-voltage pulse shot as the instrument keeps it: channel 1 through the
// converter at gain step 1, the launch at LaunchIndex, the velocity the
// operator set in the header.
wf::WaveRecord capture(double faultMetres, double claimedVelocity, std::uint64_t seed) {
    korvansim::ShotParameters shot;
    shot.pulseWidthNs = 200;
    shot.sampleIntervalNs = SampleInterval;
    shot.firstSample = -LaunchIndex;
    shot.sampleCount = 4096;
    const korvansim::AnalogRecord analog =
        korvansim::simulateShot(cableWithShortAt(faultMetres), shot);
    korvansim::ChannelConversion conversion;
    conversion.noiseCounts = 0.35;
    korvansim::NormalNoise random(seed);
    const std::vector<std::uint8_t> counts =
        korvansim::digitize(analog.channel1, conversion, random);

    wf::WaveRecord r;
    r.header.Method = 1;
    r.header.Velocity = claimedVelocity;
    r.header.LScope = 1000;
    r.header.SampleInterval = SampleInterval;
    r.header.TestDate = "12-14-2026";
    for (std::size_t k = 1; k <= wf::SampleLines; ++k)
        r.WaveA[k] = k - 1 < counts.size() ? counts[k - 1] : counts.back();
    r.WaveB = r.WaveA;
    return r;
}

double number(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << after << " in\n" << text;
    return at == std::string::npos ? NAN : std::stod(text.substr(at + after.size()));
}

TEST(LocateTest, TwoEndsFindTheFaultWhateverVelocityTheFilesAssume) {
    const double oneSample = TrueVelocity * SampleInterval / 2000;
    for (double fault : {300.0, 640.0}) {
        for (double velocityError : {1.1, 0.9}) {
            test_support::TempFolder folder;
            const double claimed = TrueVelocity * velocityError;
            const std::string a = testing::writeWave(folder, "a.tdr", capture(fault, claimed, 1));
            const std::string b =
                testing::writeWave(folder, "b.tdr", capture(CableLength - fault, claimed, 2));
            const auto answer = testing::run({"locate", "--a", a, "--b", b, "--length", "1000"});
            ASSERT_EQ(answer.status, 0) << answer.err;
            SCOPED_TRACE(answer.out);
            EXPECT_NEAR(number(answer.out, "fault from A: "), fault, fault * 0.01 + oneSample);
            EXPECT_NEAR(number(answer.out, "fault from B: "), CableLength - fault,
                        (CableLength - fault) * 0.01 + oneSample);
            EXPECT_NEAR(number(answer.out, "velocity: "), TrueVelocity, TrueVelocity * 0.01);
            EXPECT_TRUE(
                std::regex_search(answer.out, std::regex("fault from A: [0-9.]+ m ± 0\\.5 m")));

            // A single end with the wrong velocity is 10 % off: the case the
            // two-ended reading is for.
            const auto single = testing::run({"find", a});
            EXPECT_GT(std::fabs(number(single.out, "short circuit at ") - fault), fault * 0.08);
        }
    }
}

TEST(LocateTest, StoredFaultDistancesGiveTheEchoTimesWithoutTheirVelocity) {
    test_support::TempFolder folder;
    wf::WaveRecord a = testing::syntheticRecord(), b = testing::syntheticRecord();
    // Cursors 300 and 700 samples from the launch, saved at a velocity 10 %
    // high: 330 m and 770 m on a 1000 m cable whose velocity is 160 m/us. End
    // B was sampled at 6.25 ns, so its time is known to half of end A's.
    a.header.Velocity = b.header.Velocity = 176;
    a.header.FaultDistance = 330;
    b.header.FaultDistance = 770;
    b.header.SampleInterval = 6.25;
    const auto answer =
        testing::run({"locate", "--a", testing::writeWave(folder, "a.tdr", a), "--b",
                      testing::writeWave(folder, "b.tdr", b), "--length", "1000", "--stored"});
    ASSERT_EQ(answer.status, 0) << answer.err;
    // tA = 2 x 330 / 176 us = 3750 ns (± 6.25), tB = 2 x 770 / 176 us = 8750 ns
    // (± 3.125); 1000 m x 3750 / 12500 = 300 m. Each time's error moves the
    // fault by length x the other time / (tA + tB)^2:
    // 1000 x (8750 x 6.25 + 3750 x 3.125) / 12500^2 = 0.425 m (0.325 m with
    // the weights swapped). The velocity: 2 x 1000 m / 12500 ns = 160 m/us,
    // ± 2 x 1000 x (6.25 + 3.125) / 12500^2 = 0.12 m/us.
    EXPECT_EQ(answer.out,
              "echo times: A 3750.0 ns, B 8750.0 ns\n"
              "fault from A: 300.0 m ± 0.4 m\n"
              "fault from B: 700.0 m ± 0.4 m\n"
              "velocity: 160.0 m/us ± 0.1 m/us (the files say 176 and 176 m/us)\n");
}

TEST(LocateTest, AnEndWithoutAnEchoTimeIsNamed) {
    test_support::TempFolder folder;
    const std::string good = testing::writeWave(folder, "good.tdr", testing::syntheticRecord());
    wf::WaveRecord flat = testing::syntheticRecord(0, 0);
    flat.header.FaultDistance = 0;
    const std::string none = testing::writeWave(folder, "flat.tdr", flat);
    const std::string damaged = folder.write("damaged.tdr", "1,160\r\n");

    const auto noFind = testing::run({"locate", "--a", good, "--b", none, "--length", "1000"});
    EXPECT_EQ(noFind.status, 1);
    EXPECT_NE(noFind.err.find("flat.tdr (end B): no fault found"), std::string::npos) << noFind.err;
    const auto noStored =
        testing::run({"locate", "--a", none, "--b", good, "--length", "1000", "--stored"});
    EXPECT_EQ(noStored.status, 1);
    EXPECT_NE(noStored.err.find("(end A): the file keeps no fault distance"), std::string::npos);
    EXPECT_EQ(testing::run({"locate", "--a", damaged, "--b", good, "--length", "1000"}).status, 1);
}

TEST(TwoEndedTest, UncertaintyFollowsFromTheTwoTimes) {
    // tA = 4000 ns ± 10, tB = 6000 ns ± 2 on 1000 m; tA + tB = 10000 ns.
    const auto fix = locateTwoEnded({4000, 10}, {6000, 2}, 1000);
    ASSERT_TRUE(fix);
    EXPECT_DOUBLE_EQ(fix->fromA.metres, 400);
    EXPECT_DOUBLE_EQ(fix->fromB.metres, 600);
    // 2 x 1000 m / 10000 ns.
    EXPECT_DOUBLE_EQ(fix->velocity, 200);
    // d = L tA / (tA + tB): an error in tA moves d by L tB / 10000^2 per ns,
    // one in tB by L tA / 10000^2: (6000 x 10 + 4000 x 2) / 100000 = 0.68 m
    // at either end; swapped weights would give 0.52 m.
    EXPECT_NEAR(fix->fromA.plusMinus, 0.68, 1e-12);
    EXPECT_NEAR(fix->fromB.plusMinus, 0.68, 1e-12);
    // v = 2 L / (tA + tB) x 1000: 2 x 1000 x (10 + 2) / 10000^2 x 1000 = 0.24 m/us.
    EXPECT_NEAR(fix->velocityPlusMinus, 0.24, 1e-12);

    EXPECT_FALSE(locateTwoEnded({0, 1}, {10, 1}, 1000));
    EXPECT_FALSE(locateTwoEnded({10, 1}, {10, 1}, 0));
    EXPECT_FALSE(locateTwoEnded({NAN, 1}, {10, 1}, 1000));
}

}  // namespace
}  // namespace korvan::wavetool
