#include <gtest/gtest.h>

#include <algorithm>

#include "wave_files.h"

namespace korvan::wavetool {
namespace {

using testing::run;
using testing::syntheticRecord;
using testing::writeWave;
namespace wf = wavefile;

class CommandsTest : public ::testing::Test {
  protected:
    test_support::TempFolder folder;
    std::string good = writeWave(folder, "good.tdr", syntheticRecord());
    std::string damaged = folder.write("damaged.tdr", "1,160,1000\r\n");
};

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(CommandsTest, InfoShowsEveryHeaderFieldAsTableAndJson) {
    wf::WaveRecord record = syntheticRecord();
    record.header.SpareText = "\xb5\xe7 x\\";
    record.header.WaveBShown = true;
    const std::string odd = writeWave(folder, "odd.tdr", record);

    const auto table = run({"info", good});
    EXPECT_EQ(table.status, 0) << table.err;
    for (const char* field :
         {"method           1 (low-voltage pulse)", "velocity         160 m/us",
          "range            1000 m", "fault distance   300.0 m ± 0.5 m", "sample interval  12.5 ns",
          "test date        12-14-2026", "wave B shown     no", "columns          3"})
        EXPECT_NE(table.out.find(field), std::string::npos) << field << "\n" << table.out;

    const auto json = run({"info", "--json", odd, damaged});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out.front(), '[');
    for (const char* field :
         {"\"Method\": 1", "\"Velocity\": 160", "\"LScope\": 1000", "\"FaultDistance\": 300",
          "\"FaultDistancePlusMinus\": 0.5", "\"SampleInterval\": 12.5", "\"WaveBShown\": true",
          "\"SpareText\": \"\\ufffd\\ufffd x\\\\\"", "\"error\": "})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << "\n" << json.out;
    EXPECT_NE(json.err.find("damaged.tdr"), std::string::npos);
}

TEST_F(CommandsTest, CsvListsEverySampleWithTimeAndDistanceFromTheLaunch) {
    const auto csv = run({"csv", good});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(lines(csv.out), wf::SampleLines + 1);
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "index,time_ns,distance_m,distance_plus_minus_m,wave_a,wave_b");
    // The launch at the start cursor's home, and the echo 300 samples later:
    // 12.5 ns and one metre a sample at 160 m/us.
    EXPECT_NE(csv.out.find("\n11,0,0,0.5,160,100\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\n311,3750,300,0.5,60,100\n"), std::string::npos);
    EXPECT_NE(csv.out.find("\n1,-125,-10,0.5,100,100\n"), std::string::npos);

    const auto bad = run({"csv", damaged});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("damaged.tdr"), std::string::npos);
}

TEST_F(CommandsTest, FindReportsKindAndDistancePerFile) {
    wf::WaveRecord open = syntheticRecord(500, +30);
    wf::WaveRecord current = syntheticRecord();
    current.header.Method = 3;
    wf::WaveRecord flat = syntheticRecord(0, 0);
    const auto found = run({"find", good, writeWave(folder, "open.tdr", open),
                            writeWave(folder, "current.tdr", current),
                            writeWave(folder, "flat.tdr", flat), damaged});
    EXPECT_EQ(found.status, 1);
    EXPECT_NE(found.out.find("good.tdr: short circuit at 300.0 m ± 0.5 m\n"), std::string::npos)
        << found.out;
    EXPECT_NE(found.out.find("open.tdr: open circuit at 500.0 m ± 0.5 m\n"), std::string::npos);
    EXPECT_NE(found.out.find("current.tdr: no automatic search in this method\n"),
              std::string::npos);
    EXPECT_NE(found.out.find("flat.tdr: "), std::string::npos);
    EXPECT_EQ(found.out.find("damaged.tdr"), std::string::npos);
    EXPECT_NE(found.err.find("damaged.tdr"), std::string::npos);
}

TEST_F(CommandsTest, CheckTellsGoodFromBadByTheExitStatus) {
    wf::WaveRecord noVelocity = syntheticRecord();
    noVelocity.header.Velocity = 0;
    const std::string zero = writeWave(folder, "zero.tdr", noVelocity);

    EXPECT_EQ(run({"check", good}).status, 0);
    const auto mixed = run({"check", good, damaged, zero});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.out.find("good.tdr: good\n"), std::string::npos);
    EXPECT_NE(mixed.out.find("damaged.tdr: bad\n"), std::string::npos);
    EXPECT_NE(mixed.out.find("zero.tdr: bad\n"), std::string::npos);
    EXPECT_NE(mixed.err.find("velocity is not a positive number"), std::string::npos);
}

TEST_F(CommandsTest, DiffFindsTheFirstSampleWhereTheTracesPart) {
    wf::WaveRecord arc = syntheticRecord();
    for (std::size_t k = 425; k < 440; ++k) arc.WaveA[k] -= 5;  // 400 samples after the launch
    const std::string arcFile = writeWave(folder, "arc.tdr", arc);

    const auto same = run({"diff", good, good});
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.out.find("do not part"), std::string::npos);

    const auto parted = run({"diff", good, arcFile});
    EXPECT_EQ(parted.status, 0) << parted.err;
    EXPECT_EQ(parted.out, "the traces part at sample 411: 400.0 m ± 0.5 m (at 160 m/us)\n");
    EXPECT_NE(run({"diff", "--tolerance", "5", good, arcFile}).out.find("do not part"),
              std::string::npos);

    wf::WaveRecord slower = syntheticRecord();
    slower.header.SampleInterval = 25;
    const auto mismatch = run({"diff", good, writeWave(folder, "slower.tdr", slower)});
    EXPECT_EQ(mismatch.status, 1);
    EXPECT_NE(mismatch.err.find("different intervals"), std::string::npos);
    EXPECT_EQ(run({"diff", good, damaged}).status, 1);
}

TEST_F(CommandsTest, UsageErrorsExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no command"},
        {{"draw", good}, "unknown command draw"},
        {{"info"}, "at least one file"},
        {{"info", "--xml", good}, "unknown option --xml"},
        {{"csv", good, good}, "one file"},
        {{"plot", good}, "needs -o"},
        {{"plot", good, "-o"}, "-o needs a value"},
        {{"diff", good}, "two files"},
        {{"diff", "--tolerance", "-1", good, good}, "whole number"},
        {{"locate", "--a", good, "--b", good}, "needs --length"},
        {{"locate", "--a", good, "--b", good, "--length", "-5"}, "above 0"},
        {{"locate", "--a", good, "--b", good, "--length", "1km"}, "above 0"},
        {{"report", good, "-o", "x.pdf", "-o", "y.pdf"}, "given twice"},
    };
    for (const Case& c : cases) {
        const auto a = run(c.args);
        EXPECT_EQ(a.status, 2) << c.says;
        EXPECT_NE(a.err.find(c.says), std::string::npos) << a.err;
        EXPECT_NE(a.err.find("--help"), std::string::npos);
    }
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("locate --a FILE --b FILE --length METRES"), std::string::npos);
    EXPECT_EQ(run({"find", "--help"}).status, 0);
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("korvanwave ", 0), 0u) << version.out;
    EXPECT_TRUE(version.err.empty());
    // After "--" a name that starts with a dash is a file.
    EXPECT_NE(run({"check", "--", "-odd.tdr"}).out.find("-odd.tdr: bad"), std::string::npos);
}

}  // namespace
}  // namespace korvan::wavetool
