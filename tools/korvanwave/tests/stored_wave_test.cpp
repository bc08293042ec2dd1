/*
 * Tests reading stored wave files back, checking headers for measurement, aligning traces for
 * display, and formatting distances and JSON text. Most files are built from syntheticRecord,
 * rendered by the writer helpers and put in a temporary folder. loadStoredWave then reads them,
 * and the test compares the parsed fields or looks for file and line in the error text.
 */
#include "stored_wave.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fault_reading.h"
#include "json_text.h"
#include "wave_files.h"

namespace korvan::wavetool {
namespace {

using testing::syntheticRecord;
using testing::writeWave;
namespace wf = wavefile;

TEST(StoredWaveTest, ReadsFilesOfBothLayouts) {
    test_support::TempFolder folder;
    const wf::WaveRecord record = syntheticRecord();
    const LoadedWave three = loadStoredWave(writeWave(folder, "three.tdr", record));
    ASSERT_TRUE(three.wave) << three.error;
    EXPECT_EQ(three.wave->columns, 3);
    EXPECT_EQ(three.wave->record.WaveA, record.WaveA);
    EXPECT_EQ(three.wave->record.header.TestDate, "12-14-2026");

    // The older layout: the spare word's column left off every sample line.
    std::string text = testing::fileText(record);
    std::string twoColumns;
    for (std::size_t start = 0, line = 0; start < text.size(); ++line) {
        std::size_t end = text.find("\r\n", start);
        std::string l = text.substr(start, end - start);
        if (line > 0) l = l.substr(0, l.rfind(','));
        twoColumns += l + "\r\n";
        start = end + 2;
    }
    const LoadedWave two = loadStoredWave(folder.write("two.tdr", twoColumns));
    ASSERT_TRUE(two.wave) << two.error;
    EXPECT_EQ(two.wave->columns, 2);
    EXPECT_EQ(two.wave->record.WaveB, record.WaveB);
}

TEST(StoredWaveTest, DamagedFilesGiveAnErrorNamingFileAndLine) {
    test_support::TempFolder folder;
    const std::string good = testing::fileText(syntheticRecord());
    const std::string header = good.substr(0, good.find("\r\n") + 2);
    std::string badSample = good;
    badSample.replace(badSample.find("\r\n") + 2, 3, "x,1");
    std::string fourFields = header + "1,2,3,4\r\n5,6,7,8\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"empty.tdr", "", "empty.tdr: line 1"},
        {"header-only.tdr", header, "header-only.tdr: line 2"},
        {"cut.tdr", good.substr(0, good.size() / 2), "cut.tdr: line "},
        {"bad-sample.tdr", badSample, "bad-sample.tdr: line 2"},
        {"four.tdr", fourFields, "four.tdr: line 2: 4 fields"},
        {"bad-header.tdr", "1,fast,640\r\n" + good.substr(header.size()), "bad-header.tdr: line 1"},
    };
    // Each case must load no wave and give an error naming its file and line. The cut file stops
    // at half its length, so its line number is not fixed and only the prefix is matched.
    for (const Case& c : cases) {
        const LoadedWave loaded = loadStoredWave(folder.write(c.name, c.bytes));
        EXPECT_FALSE(loaded.wave) << c.name;
        EXPECT_NE(loaded.error.find(c.expected), std::string::npos) << loaded.error;
    }
    // A path that does not exist must be named in the error, and a folder path must be reported as
    // a folder.
    EXPECT_NE(loadStoredWave(folder.file("missing.tdr")).error.find("missing.tdr"),
              std::string::npos);
    EXPECT_NE(loadStoredWave(folder.path()).error.find("is a folder"), std::string::npos);
}

TEST(StoredWaveTest, HeadersThatCannotBeMeasuredOnAreNamed) {
    struct Case {
        std::int16_t method;
        double velocity;
        double interval;
        std::size_t problems;
    } cases[] = {
        {1, 160, 12.5, 0},    {4, 160, 12.5, 0}, {0, 160, 12.5, 1}, {7, 160, 12.5, 1},
        {1, 0, 12.5, 1},      {1, -5, 12.5, 1},  {1, 160, 0, 1},    {1, 160, NAN, 1},
        {1, 1e-300, 12.5, 1},  // a width no 32-bit count holds
    };
    // Only the number of problems is checked, not their text. Methods 1 and 4 pass, and each
    // single bad value adds exactly one problem.
    for (const Case& c : cases) {
        wf::WaveHeader h;
        h.Method = c.method;
        h.Velocity = c.velocity;
        h.SampleInterval = c.interval;
        EXPECT_EQ(measurementProblems(h).size(), c.problems)
            << c.method << " " << c.velocity << " " << c.interval;
    }
}

// The synthetic launch sits at sample 25 and is shown moved to index 11. So index 10 is still
// flat, index 11 is 60 above it, and index 0 repeats index 1. Method 3 leaves the launch at 25.
TEST(StoredWaveTest, ShownTracesHaveTheLaunchAtTheStartCursorsHome) {
    const wf::WaveRecord record = syntheticRecord();
    const ShownTraces shown = shownTraces(record);
    EXPECT_EQ(shown.waveA[10], testing::FlatLevel);
    EXPECT_EQ(shown.waveA[11], testing::FlatLevel + 60);
    EXPECT_EQ(shown.waveA[0], shown.waveA[1]);
    // The pulse-current method keeps its trace where it is.
    wf::WaveRecord current = record;
    current.header.Method = 3;
    EXPECT_EQ(shownTraces(current).waveA[testing::StoredLaunch], testing::FlatLevel + 60);
}

TEST(DistanceTextTest, CarriesItsUncertaintyWithTheDecimalsItNeeds) {
    struct Case {
        Distance d;
        const char* text;
    } cases[] = {
        {{729.94, 0.5}, "729.9 m ± 0.5 m"},
        {{12.0, 0.0625}, "12.0 m ± 0.1 m"},
        {{3.25, 0.03125}, "3.25 m ± 0.03 m"},
        {{0.5, 0.001}, "0.500 m ± 0.001 m"},
    };
    // The decimals follow the rounded uncertainty. For example, 0.0625 rounds to 0.1 and keeps one
    // decimal, while 0.03125 gives 0.03 and two, so 3.25 prints with two.
    for (const Case& c : cases) EXPECT_EQ(distanceText(c.d), c.text);
}

TEST(JsonTextTest, EscapesAndKeepsTheOutputValidUtf8) {
    EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(jsonString("\r\n"), "\"\\u000d\\u000a\"");
    EXPECT_EQ(jsonString("电缆"), "\"电缆\"");
    // GBK bytes as the instrument writes Chinese text.
    EXPECT_EQ(jsonString("\xb5\xe7"), "\"\\ufffd\\ufffd\"");
    EXPECT_EQ(jsonNumber(12.5), "12.5");
    EXPECT_EQ(jsonNumber(0.1), "0.1");
    EXPECT_EQ(jsonNumber(INFINITY), "null");
}

}  // namespace
}  // namespace korvan::wavetool
