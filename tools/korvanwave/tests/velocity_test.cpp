// The velocity from a cable of known length: on a file whose far-end echo lies
// a known number of samples after the launch, and on captures of open-ended
// cables of four velocities rendered by the simulator's cable model, with the
// file's velocity left at the list's first, 160 m/us.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "cable_physics.h"
#include "front_end.h"
#include "scenario.h"
#include "velocity_from_length.h"
#include "wave_files.h"

namespace korvan::wavetool {
namespace {

namespace wf = wavefile;

// An open end 1000 m out, captured as the instrument keeps a 1000 m range:
// 6.25 ns a sample, a 200 ns pulse, the launch 30 samples into the record.
wf::WaveRecord openEndCapture(double cableVelocity, std::uint64_t seed) {
    const korvansim::Scenario cable = korvansim::parseScenario(
        "[cable]\nvelocity = " + std::to_string(cableVelocity) + "\nlength = 1000\nend = open\n",
        "known-length");
    korvansim::ShotParameters shot;
    shot.pulseWidthNs = 200;
    shot.sampleIntervalNs = 6.25;
    shot.firstSample = -30;
    shot.sampleCount = 8192;
    korvansim::ChannelConversion conversion;
    conversion.noiseCounts = 0.35;
    korvansim::NormalNoise random(seed);
    const std::vector<std::uint8_t> counts =
        korvansim::digitize(korvansim::simulateShot(cable, shot).channel1, conversion, random);

    wf::WaveRecord r = testing::syntheticRecord();
    r.header.SampleInterval = shot.sampleIntervalNs;
    for (std::size_t k = 1; k <= wf::SampleLines; ++k)
        r.WaveA[k] = r.WaveB[k] = counts[std::min(k - 1, counts.size() - 1)];
    return r;
}

// The number printed right after `after`; NaN when there is none.
double numberAfter(const std::string& text, const std::string& after) {
    const std::size_t at = text.find(after);
    if (at == std::string::npos) return NAN;
    std::istringstream rest(text.substr(at + after.size()));
    double value = NAN;
    rest >> value;
    return value;
}

TEST(VelocityTest, TheVelocityPutsTheFoundPointAtTheLength) {
    test_support::TempFolder folder;
    // The echo 300 samples after the launch at 12.5 ns: 3750 ns. 330 m over
    // 3750 ns there and back is 176 m/us; one sample in 300 is 176 / 300, and
    // one metre in 330 is 176 / 330.
    const std::string file =
        testing::writeWave(folder, "known.tdr", testing::syntheticRecord(300, 40));
    const auto metres = testing::run({"velocity", "--length", "330", file});
    ASSERT_EQ(metres.status, 0) << metres.err;
    EXPECT_EQ(metres.out, file +
                              ": open circuit at sample 311, 3750.0 ns after the launch\n"
                              "velocity: 176.00 m/us ± 0.59 m/us from one sample, ± 0.53 m/us "
                              "from the length's last digit (the file says 160 m/us)\n");
    // 330.5 m: 176.27 m/us, and a last digit of 0.1 m is 176.27 / 3305.
    const auto decimetres = testing::run({"velocity", "--length", "330.5", file});
    ASSERT_EQ(decimetres.status, 0) << decimetres.err;
    EXPECT_NE(decimetres.out.find("velocity: 176.27 m/us ± 0.59 m/us from one sample, ± 0.05 m/us "
                                  "from the length's last digit"),
              std::string::npos)
        << decimetres.out;
}

TEST(VelocityTest, CablesOfFourVelocitiesGiveTheirOwn) {
    test_support::TempFolder folder;
    std::uint64_t seed = 1;
    for (const double truth : {160.0, 172.0, 195.0, 220.0}) {
        const std::string file =
            testing::writeWave(folder, std::to_string(static_cast<int>(truth)) + ".tdr",
                               openEndCapture(truth, seed++));
        const auto answer = testing::run({"velocity", "--length", "1000", file});
        ASSERT_EQ(answer.status, 0) << answer.err;
        SCOPED_TRACE(answer.out);
        const double velocity = numberAfter(answer.out, "velocity: ");
        const double oneSample = numberAfter(answer.out, "m/us ± ");
        const double lastDigit = numberAfter(answer.out, "from one sample, ± ");
        // The found point lies within a sample of the echo's start.
        EXPECT_NEAR(velocity, truth, oneSample + lastDigit);
        // One sample of 6.25 ns in the 2 x 1000 m / v round trip, and 1 m in 1000.
        EXPECT_NEAR(oneSample, truth * truth * 6.25 / 2e6, 0.02);
        EXPECT_NEAR(lastDigit, truth / 1000, 0.006);
    }
}

TEST(VelocityTest, AFileWithoutAFoundPointIsRefused) {
    test_support::TempFolder folder;
    const std::string flat = testing::writeWave(folder, "flat.tdr", testing::syntheticRecord(0, 0));
    wf::WaveRecord current = testing::syntheticRecord();
    current.header.Method = 3;
    const std::string pulseCurrent = testing::writeWave(folder, "current.tdr", current);
    struct Case {
        std::string file;
        std::string err;
    };
    for (const Case& c :
         {Case{flat, "korvanwave: " + flat +
                         ": no fault found: there is no far-end echo to take the velocity from\n"},
          Case{pulseCurrent, "korvanwave: " + pulseCurrent +
                                 ": no automatic search in this method: there is no far-end "
                                 "echo to take the velocity from\n"}}) {
        const auto answer = testing::run({"velocity", "--length", "1000", c.file});
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.out, "");
        EXPECT_EQ(answer.err, c.err);
    }
}

TEST(VelocityTest, TheLengthIsAPlainDecimalAboveZero) {
    test_support::TempFolder folder;
    const std::string file = testing::writeWave(folder, "known.tdr", testing::syntheticRecord());
    for (const char* bad : {"0", "-330", "1e3", "330m", "3.3.0", ".", ""}) {
        const auto answer = testing::run({"velocity", "--length", bad, file});
        EXPECT_EQ(answer.status, 2) << bad;
        EXPECT_NE(answer.err.find("--length takes the cable's length in metres"), std::string::npos)
            << bad;
    }
    EXPECT_EQ(testing::run({"velocity", file}).status, 2);
    EXPECT_EQ(testing::run({"velocity", "--length", "330", file, file}).status, 2);

    struct Case {
        std::string text;
        double metres;
        double lastDigit;
    };
    for (const Case& c : {Case{"1850", 1850, 1}, Case{"1850.5", 1850.5, 0.1},
                          Case{"0.75", 0.75, 0.01}, Case{"20.", 20, 1}}) {
        const auto written = writtenLength(c.text);
        ASSERT_TRUE(written) << c.text;
        EXPECT_DOUBLE_EQ(written->metres, c.metres);
        EXPECT_DOUBLE_EQ(written->lastDigit, c.lastDigit);
    }
}

}  // namespace
}  // namespace korvan::wavetool
