/*
 * Checks the writer's text and its round trip through the reader. appendWaveFile output is
 * compared byte by byte with the example header and its CR LF sample lines. A record passed
 * through saveWaveFile, CountFileColumns and readWaveFile must come back field for field. Reals
 * keep fifteen significant digits, and unwritableField must name the field of a record it refuses.
 * Records come from WaveRecord's defaults or from distinctRecord.
 */
#include "wavefile/wave_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "wave_fixture.h"
#include "wavefile/replace_file.h"
#include "wavefile/wave_reader.h"

namespace korvan::wavefile {
namespace {

using testing::distinctRecord;
using testing::ExampleHeader;
using testing::ScratchFolder;

TEST(WaveWriter, WritesTheExampleHeaderAndThreeColumnsOfExactly65535Lines) {
    WaveRecord r;
    // These are the values of ExampleHeader, so the first bytes must match it exactly.
    r.header = {1, 160, 640, 118, 235.5, 12.5, "02-05-2010", "", false, false};
    std::fill(r.WaveA.begin(), r.WaveA.end(), 118);
    r.WaveA[SampleLines] = -3;
    r.WaveB[2] = 255;
    std::string text;
    appendWaveFile(text, r);

    EXPECT_EQ(text.substr(0, ExampleHeader.size()), ExampleHeader);
    // Sample 1 is 118,0,0 and sample 2 is 118,255,0, since WaveB defaults to 0 and only slot 2 was
    // set. These two lines with their CR LF are 9 + 11 = 20 bytes.
    EXPECT_EQ(text.substr(ExampleHeader.size(), 20), "118,0,0\r\n118,255,0\r\n");
    EXPECT_TRUE(text.ends_with("\r\n-3,0,0\r\n"));
    // One line end for the header and one for each of the 65535 samples, each LF with its CR.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 65535);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1 + 65535);
    // The spare word is written as a third column on each sample line, here 0 from the record's
    // default.
    EXPECT_EQ(countFileColumns(text), 3);
}

TEST(WaveWriter, RoundTripsEveryFieldThroughAFile) {
    ScratchFolder folder;
    const WaveRecord written = distinctRecord();
    ASSERT_TRUE(saveWaveFile(folder / "x.sim", written).ok());
    ASSERT_EQ(CountFileColumns(folder / "x.sim"), 3);

    WaveRecord read;
    ASSERT_TRUE(readWaveFile(folder / "x.sim", 3, read).ok());
    const WaveHeader& w = written.header;
    const WaveHeader& h = read.header;
    EXPECT_EQ(h.Method, w.Method);
    EXPECT_EQ(h.Velocity, w.Velocity);
    EXPECT_EQ(h.LScope, w.LScope);
    EXPECT_EQ(h.TraceBaseline, w.TraceBaseline);
    EXPECT_EQ(h.FaultDistance, w.FaultDistance);
    EXPECT_EQ(h.SampleInterval, w.SampleInterval);
    EXPECT_EQ(h.TestDate, w.TestDate);
    EXPECT_EQ(h.SpareText, w.SpareText);
    EXPECT_EQ(h.WaveBShown, w.WaveBShown);
    EXPECT_EQ(h.SpareFlag, w.SpareFlag);
    EXPECT_EQ(read.SpareWord, written.SpareWord);
    // Index 0 is neither written nor read, so the comparison starts at 1 and covers SampleLines
    // slots.
    EXPECT_TRUE(std::equal(read.WaveA.begin() + 1, read.WaveA.begin() + 1 + SampleLines,
                           written.WaveA.begin() + 1));
    EXPECT_TRUE(std::equal(read.WaveB.begin() + 1, read.WaveB.begin() + 1 + SampleLines,
                           written.WaveB.begin() + 1));
}

TEST(WaveWriter, RealsKeepFifteenDigitsThroughARoundTrip) {
    // A real with more digits than the file keeps comes back rounded to 15.
    WaveRecord r;
    // 2/3 has more than fifteen significant digits. It is written as .666666666666667, with no
    // leading zero, and read back as that rounded value rather than as 2.0 / 3.
    r.header.Velocity = 2.0 / 3;
    r.header.FaultDistance = -0.125;
    r.header.SampleInterval = 1e-5;
    std::string text;
    appendWaveFile(text, r);
    // Method 1, display range 640 and trace baseline 0 come from the record's defaults. -0.125 is
    // written as -.125 and 1e-5 as 1E-05.
    EXPECT_TRUE(text.starts_with("1,.666666666666667,640,0,-.125,1E-05,")) << text.substr(0, 60);
    WaveFileReader reader = WaveFileReader::fromBytes(text);
    WaveHeader h;
    ASSERT_TRUE(reader.readHeader(h).ok());
    EXPECT_EQ(h.Velocity, 0.666666666666667);
    EXPECT_EQ(h.FaultDistance, -0.125);
    EXPECT_EQ(h.SampleInterval, 1e-5);
}

// Each field that could not be read back the same is refused by name. A CR
// alone is a line break too: a reader of the format may end a line at it.
TEST(WaveWriter, RefusesWhatCouldNotBeReadBackTheSameAndNamesTheField) {
    const struct {
        const char* change;
        void (*apply)(WaveRecord&);
        const char* names;
    } cases[] = {
        {"quote in the test date", [](WaveRecord& r) { r.header.TestDate = "say \"hi\""; },
         "the test date holds a double quote or a line break"},
        {"lone CR in the test date", [](WaveRecord& r) { r.header.TestDate = "02-05\r2010"; },
         "the test date holds"},
        {"lone LF in the test date", [](WaveRecord& r) { r.header.TestDate = "02-05\n2010"; },
         "the test date holds"},
        {"CR LF in the spare text", [](WaveRecord& r) { r.header.SpareText = "two\r\nlines"; },
         "the spare text holds"},
        {"lone CR in the spare text", [](WaveRecord& r) { r.header.SpareText = "two\rlines"; },
         "the spare text holds"},
        {"quote in the spare text", [](WaveRecord& r) { r.header.SpareText = "\""; },
         "the spare text holds"},
        {"NaN velocity", [](WaveRecord& r) { r.header.Velocity = std::nan(""); },
         "the velocity is not a finite number"},
        {"infinite fault distance", [](WaveRecord& r) { r.header.FaultDistance = INFINITY; },
         "the fault distance is not a finite number"},
        {"NaN sample interval", [](WaveRecord& r) { r.header.SampleInterval = std::nan(""); },
         "the sample interval is not a finite number"},
        {"infinite sample interval", [](WaveRecord& r) { r.header.SampleInterval = -INFINITY; },
         "the sample interval is not a finite number"},
        {"short wave B", [](WaveRecord& r) { r.WaveB.resize(SampleLines); },
         "a wave array does not hold sample 65535"},
    };
    // A default record is writable, so each refusal below comes from its case's one change alone.
    EXPECT_EQ(unwritableField(WaveRecord{}), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        WaveRecord r;
        c.apply(r);
        // Only the start of the message is compared, and it must begin with the field's name.
        const std::optional<std::string> problem = unwritableField(r);
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->starts_with(c.names)) << *problem;
    }
}

}  // namespace
}  // namespace korvan::wavefile
