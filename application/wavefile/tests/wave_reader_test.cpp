#include "wavefile/wave_reader.h"

#include <gtest/gtest.h>

#include "wave_fixture.h"

namespace korvan::wavefile {
namespace {

using testing::ExampleHeader;
using testing::fileText;
using testing::ScratchFolder;
using testing::writeBytes;

// Stops at a header failure, so a damaged header never reaches readSamples; the sample count asked
// for is always SampleLines, so any text with fewer sample lines ends as ShortFile.
ReadResult readText(const std::string& text, int columns, WaveRecord& into) {
    WaveFileReader reader = WaveFileReader::fromBytes(text);
    if (ReadResult r = reader.readHeader(into.header); !r.ok()) return r;
    return reader.readSamples(SampleLines, columns, into);
}

TEST(WaveReader, ReadsTheExampleHeaderAndThreeColumns) {
    std::string text = ExampleHeader;
    for (std::size_t k = 1; k <= SampleLines; ++k)
        text += std::to_string(k % 200) + "," + std::to_string(255 - k % 200) + ",4\r\n";
    WaveRecord r;
    ASSERT_TRUE(readText(text, 3, r).ok());
    const WaveHeader& h = r.header;
    EXPECT_EQ(h.Method, 1);
    EXPECT_EQ(h.Velocity, 160);
    EXPECT_EQ(h.LScope, 640);
    EXPECT_EQ(h.TraceBaseline, 118);
    EXPECT_EQ(h.FaultDistance, 235.5);
    EXPECT_EQ(h.SampleInterval, 12.5);
    EXPECT_EQ(h.TestDate, "02-05-2010");
    EXPECT_EQ(h.SpareText, "");
    EXPECT_FALSE(h.WaveBShown);
    EXPECT_FALSE(h.SpareFlag);
    EXPECT_EQ(r.WaveA[1], 1);
    EXPECT_EQ(r.WaveB[1], 254);
    EXPECT_EQ(r.WaveA[SampleLines], static_cast<std::int32_t>(SampleLines % 200));
    // Every line carries 4 as its third column, and SpareWord keeps the third column of the last
    // sample line read.
    EXPECT_EQ(r.SpareWord, 4);
}

TEST(WaveReader, TwoColumnsLeaveTheSpareWordAndIndexesOutsideTheFileAlone) {
    WaveRecord r;
    // Seeds the spare word and the slots before the first and after the last sample, so the checks
    // below show that a two-column read writes none of them.
    r.SpareWord = 9;
    r.WaveA[0] = r.WaveA[SampleLines + 1] = -1;
    ASSERT_TRUE(readText(fileText(SampleLines, "5,6"), 2, r).ok());
    EXPECT_EQ(r.SpareWord, 9);
    EXPECT_EQ(r.WaveA[0], -1);
    EXPECT_EQ(r.WaveA[SampleLines + 1], -1);
    EXPECT_EQ(r.WaveB[SampleLines], 6);
}

TEST(WaveReader, TakesLeadingZerosExponentsBlanksAndLfLineEnds) {
    // Method 1.6E+00 rounds to 2, " 640 " keeps its blanks, 1.18E2 gives 118, the spare text x is
    // unquoted, and the line ends in LF alone.
    const std::string header = "1.6E+00,0160.0, 640 ,1.18E2,0.5,1.25e1,\"a\",x,#TRUE#,#FALSE#\n";
    WaveRecord r;
    ASSERT_TRUE(readText(fileText(SampleLines, "1.5E2,2.5,-0.4", header), 3, r).ok());
    EXPECT_EQ(r.header.Method, 2);
    EXPECT_EQ(r.header.Velocity, 160);
    EXPECT_EQ(r.header.LScope, 640);
    EXPECT_EQ(r.header.TraceBaseline, 118);
    EXPECT_EQ(r.header.FaultDistance, 0.5);
    EXPECT_EQ(r.header.SpareText, "x");
    EXPECT_TRUE(r.header.WaveBShown);
    // Reals into integer fields: nearest, halves to even.
    EXPECT_EQ(r.WaveA[1], 150);
    // 2.5 goes to the even 2, and -0.4 gives 0 in the spare word.
    EXPECT_EQ(r.WaveB[1], 2);
    EXPECT_EQ(r.SpareWord, 0);
}

TEST(WaveReader, SampleIntegersOfEveryLength) {
    const struct {
        const char* line;
        std::int32_t a, b;
        std::int16_t spare;
    } cases[] = {
        {"0,9,0", 0, 9, 0},
        {"10,99,-1", 10, 99, -1},
        {"255,100,32767", 255, 100, 32767},
        {"1234,56789,-32768", 1234, 56789, -32768},
        {"123456,1234567,7", 123456, 1234567, 7},
        {"-1234567,-7,0", -1234567, -7, 0},
        {"12345678,-87654321,0", 12345678, -87654321, 0},
        {"2147483647,-2147483648,0", 2147483647, -2147483647 - 1, 0},
        {"0000000000118,007,00", 118, 7, 0},
        {"+5,-0,1", 5, 0, 1},
    };
    // Each case is read twice. First it is the last sample line, with no line end after it. Then
    // it is the first, with 65534 lines after it. Up to nine unsigned digits fit the
    // digit-by-digit path. Signs, ten digits, and thirteen digits with leading zeros must reach
    // the general field rules and give the same values.
    for (const auto& c : cases) {
        std::string text = fileText(SampleLines - 1, "1,1,1") + c.line;
        WaveRecord r;
        ASSERT_TRUE(readText(text, 3, r).ok()) << c.line;
        EXPECT_EQ(r.WaveA[SampleLines], c.a) << c.line;
        EXPECT_EQ(r.WaveB[SampleLines], c.b) << c.line;
        EXPECT_EQ(r.SpareWord, c.spare) << c.line;
        // And the same as the first sample line, with more lines after it.
        text = fileText(1, c.line) + fileText(SampleLines - 1, "1,1,1", "");
        ASSERT_TRUE(readText(text, 3, r).ok()) << c.line;
        EXPECT_EQ(r.WaveA[1], c.a) << c.line;
        EXPECT_EQ(r.WaveB[1], c.b) << c.line;
    }
}

TEST(WaveReader, LinesOfMixedShapesReadAlike) {
    // Common lines, read sixteen bytes at a time, between lines of every other
    // shape, with both line ends and both column counts.
    const char* const shapes[] = {"7", "42", "255", "1000", "0012", " 9", "-3", "12345678"};
    constexpr std::size_t ShapeCount = std::size(shapes);
    for (const int columns : {2, 3})
        for (const char* lineEnd : {"\r\n", "\n"}) {
            std::string text = ExampleHeader;
            for (std::size_t k = 1; k <= SampleLines; ++k) {
                text += shapes[k % ShapeCount];
                text += ',';
                text += shapes[(k / ShapeCount) % ShapeCount];
                if (columns == 3) text += ",5";
                text += lineEnd;
            }
            WaveRecord r;
            ASSERT_TRUE(readText(text, columns, r).ok()) << columns << " columns";
            for (std::size_t k = 1; k <= SampleLines; ++k) {
                ASSERT_EQ(r.WaveA[k], std::stoi(shapes[k % ShapeCount])) << k;
                ASSERT_EQ(r.WaveB[k], std::stoi(shapes[(k / ShapeCount) % ShapeCount])) << k;
            }
            // Two-column lines leave SpareWord at the record's default, which is 0.
            EXPECT_EQ(r.SpareWord, columns == 3 ? 5 : 0);
        }
}

TEST(WaveReader, AMethodCodeOfFiveIsReadWithItsSamples) {
    // The reader takes the code; refusing it is the caller's message.
    WaveRecord r;
    // Swaps the header's leading method digit 1 for 5 and keeps the rest of the example header.
    ASSERT_TRUE(readText(fileText(SampleLines, "7,8,0", "5" + ExampleHeader.substr(1)), 3, r).ok());
    EXPECT_EQ(r.header.Method, 5);
    EXPECT_FALSE(isReadableMethod(r.header.Method));
    EXPECT_EQ(r.WaveA[SampleLines], 7);
}

TEST(WaveReader, LinesAfterTheLastSampleLineAreNotRead) {
    WaveRecord r;
    ASSERT_TRUE(readText(fileText(SampleLines) + "garbage\r\n\"unclosed\r\n", 3, r).ok());
}

TEST(WaveReader, ALastLineWithoutItsLineEndCounts) {
    std::string text = fileText(SampleLines - 1) + "9,9,9";
    WaveRecord r;
    ASSERT_TRUE(readText(text, 3, r).ok());
    EXPECT_EQ(r.WaveA[SampleLines], 9);
}

TEST(WaveReader, DamagedAndShortFilesFailWithTheLineAtFault) {
    const std::string h = ExampleHeader;
    const struct {
        const char* what;
        std::string text;
        ReadFailure failure;
        std::size_t line;
    } cases[] = {
        {"empty file", "", ReadFailure::ShortFile, 1},
        {"header only", h, ReadFailure::ShortFile, 2},
        {"one sample line short", fileText(SampleLines - 1), ReadFailure::ShortFile, 65536},
        {"nine header fields", "1,160,640,118,235.5,12.5,\"d\",\"\",#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"eleven header fields", "1,160,640,118,235.5,12.5,\"d\",\"\",#FALSE#,#FALSE#,1\r\n",
         ReadFailure::Damaged, 1},
        {"text in the velocity", "1,fast,640,118,235.5,12.5,\"d\",\"\",#FALSE#,#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"method beyond 16 bits", "40000,160,640,118,0,12.5,\"d\",\"\",#FALSE#,#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"flag not #TRUE#", "1,160,640,118,0,12.5,\"d\",\"\",TRUE,#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"unclosed quote", "1,160,640,118,0,12.5,\"d,\"\",#FALSE#,#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"quoted number", "1,\"160\",640,118,0,12.5,\"d\",\"\",#FALSE#,#FALSE#\r\n",
         ReadFailure::Damaged, 1},
        {"two fields where three", fileText(10) + "1,2\r\n" + fileText(SampleLines, "1,2,3", ""),
         ReadFailure::Damaged, 12},
        {"four fields where three", fileText(3, "1,2,3,4"), ReadFailure::Damaged, 2},
        {"sample beyond 32 bits", fileText(1, "99999999999,0,0"), ReadFailure::Damaged, 2},
        // Ten digits: just past the signed and the unsigned 32-bit range.
        {"sample of 2^31", fileText(1, "2147483648,0,0"), ReadFailure::Damaged, 2},
        {"sample of 2^32", fileText(1, "4294967296,0,0"), ReadFailure::Damaged, 2},
        {"wave B sample of ten nines", fileText(1, "0,9999999999,0"), ReadFailure::Damaged, 2},
        {"spare word beyond 16 bits", fileText(1, "1,0,40000"), ReadFailure::Damaged, 2},
        {"empty sample line", fileText(5) + "\r\n" + fileText(SampleLines, "0,0,0", ""),
         ReadFailure::Damaged, 7},
        {"letters in a sample", fileText(2) + fileText(1, "1a,0,0", ""), ReadFailure::Damaged, 4},
        {"bare CR line ends", h + "1,2,3\r1,2,3\r", ReadFailure::Damaged, 2},
    };
    for (const auto& c : cases) {
        WaveRecord r;
        const ReadResult result = readText(c.text, 3, r);
        EXPECT_EQ(result.failure, c.failure) << c.what << ": " << result.message;
        EXPECT_EQ(result.line, c.line) << c.what << ": " << result.message;
        EXPECT_FALSE(result.message.empty()) << c.what;
    }
}

TEST(WaveReader, AFailedReadKeepsWhatWasTakenBeforeTheFault) {
    WaveRecord r;
    r.WaveA[100] = 77;
    const ReadResult result = readText(fileText(49, "5,5,1") + "oops\r\n", 3, r);
    EXPECT_EQ(result.failure, ReadFailure::Damaged);
    EXPECT_EQ(result.line, 51u);
    EXPECT_EQ(r.header.TestDate, "02-05-2010");
    EXPECT_EQ(r.WaveA[49], 5);
    EXPECT_EQ(r.WaveA[50], 0);
    EXPECT_EQ(r.WaveA[100], 77);
}

TEST(WaveReader, FilesOnDiskAndTheirFailures) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", fileText(SampleLines, "3,4,5"));
    WaveRecord r;
    ASSERT_TRUE(readWaveFile(folder / "a.tdr", 3, r).ok());
    EXPECT_EQ(r.WaveB[SampleLines], 4);

    // The open fails, so the result is CannotOpen rather than a read failure.
    EXPECT_EQ(readWaveFile(folder / "missing.tdr", 3, r).failure, ReadFailure::CannotOpen);
    // A folder opens but cannot be read.
    EXPECT_EQ(readWaveFile(folder.path(), 3, r).failure, ReadFailure::Unreadable);
    // A hundred sample lines open and read, but run out long before 65535.
    writeBytes(folder / "short.tdr", fileText(100));
    EXPECT_EQ(readWaveFile(folder / "short.tdr", 3, r).failure, ReadFailure::ShortFile);
}

TEST(WaveReader, RefusesColumnCountsOtherThanTwoOrThree) {
    // The header is read first, then readSamples checks the column count before taking any line,
    // so WaveA[1] keeps its default 0.
    for (int columns : {0, 1, 4}) {
        WaveRecord r;
        EXPECT_EQ(readText(fileText(SampleLines), columns, r).failure, ReadFailure::Damaged);
        EXPECT_EQ(r.WaveA[1], 0);
    }
}

TEST(CountFileColumns, CountsTheFieldsOfLineTwo) {
    const std::string h = ExampleHeader;
    const struct {
        const char* what;
        std::string text;
        std::int16_t columns;
    } cases[] = {
        {"one column", fileText(3, "118"), 1},
        {"two columns", fileText(3, "118,0"), 2},
        {"three columns", fileText(3, "118,0,0"), 3},
        {"four columns", fileText(3, "118,0,0,0"), 4},
        {"only line 2 counts", h + "1,2\r\n1,2,3\r\n", 2},
        {"empty file", "", 0},
        {"one line", h, 0},
        {"one line without its end", "1,2,3", 0},
        {"two lines", h + "1,2,3\r\n", 0},
        {"two lines, the second without its end", h + "1,2,3", 0},
        {"empty line 2", h + "\r\n1,2,3\r\n", 0},
        {"LF line ends", "h\n1,2,3\n4,5,6\n", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(countFileColumns(c.text), c.columns) << c.what;
}

TEST(CountFileColumns, ReadsFilesAndGivesZeroForWhatCannotBeRead) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", fileText(SampleLines));
    EXPECT_EQ(CountFileColumns(folder / "a.tdr"), 3);
    EXPECT_EQ(CountFileColumns(folder / "missing.tdr"), 0);
    // A folder opens but its read fails, so it counts 0, like a missing file.
    EXPECT_EQ(CountFileColumns(folder.path()), 0);
    // A line 2 of more commas than a 16-bit count holds.
    writeBytes(folder / "wide.tdr", ExampleHeader + std::string(40000, ',') + "\r\n1\r\n");
    EXPECT_EQ(CountFileColumns(folder / "wide.tdr"), 0);
}

}  // namespace
}  // namespace korvan::wavefile
