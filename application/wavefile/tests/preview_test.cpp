// The browser's preview: it reads the header and only the sample lines its
// display range needs.

#include <gtest/gtest.h>

#include <cstring>

#include "wave_fixture.h"
#include "wavefile/line_source.h"
#include "wavefile/wave_reader.h"

namespace korvan::wavefile {
namespace {

using testing::fileText;
using testing::ScratchFolder;
using testing::writeBytes;

// Lines are range x 4000 / (velocity x interval), halved to even. For example 640 x 4000 / (160 x
// 12.5) = 1280, twice the 640 samples of an 8 us round trip. A zero velocity or interval gives
// nothing, a negative range gives 0, and a range whose x 2000 passes 32 bits gives nothing.
TEST(PreviewSampleLines, TwiceTheSamplesOfARoundTripOverTheRange) {
    const struct {
        std::int32_t range;
        double velocity;
        double interval;
        std::optional<std::size_t> lines;
    } cases[] = {
        {640, 160, 12.5, 1280},
        {400, 160, 6.25, 1600},
        {640, 120, 12.5, 1707},         // 1706.67
        {1, 160, 12.5, 2},              // exactly 2
        {5, 160, 16, 8},                // 7.8125
        {1, 200, 32, 1},                // .625
        {3, 200, 32, 2},                // 1.875
        {5, 320, 25, 2},                // exactly 2.5: halves to even
        {1, 320, 25, 0},                // exactly .5: halves to even
        {3, 320, 25, 2},                // exactly 1.5: halves to even
        {50000, 160, 12.5, 100000},     // more than a file holds: the reader refuses it
        {1073741, 160, 12.5, 2147482},  // the largest range whose x 2000 fits 32 bits
        {1073742, 160, 12.5, {}},       // x 2000 overflows
        {640, 0, 12.5, {}},
        {640, 160, 0, {}},
        {-640, 160, 12.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewSampleLines(c.range, c.velocity, c.interval), c.lines)
            << c.range << " m, " << c.velocity << " m/us, " << c.interval << " ns";
}

// The damaged line is sample 1281, one past the 1280 the preview asks for, so the read must end
// cleanly before it.
TEST(WavePreview, ReadsExactlyTheLinesOfItsRange) {
    // Range 640, velocity 160, interval 12.5: 1280 lines. Line 1282 of the
    // file (sample 1281) is damaged, which a full read would stop at.
    std::string text = fileText(1280, "9,8,0") + "damaged\r\n" + fileText(SampleLines, "1,1,0", "");
    WaveRecord r;
    // A mark beyond the preview's lines: it must still hold 55 afterwards, which shows nothing
    // past index 1280 is written.
    r.WaveA[1281] = 55;
    WaveFileReader reader = WaveFileReader::fromBytes(text);
    ASSERT_TRUE(reader.readHeader(r.header).ok());
    const auto lines =
        previewSampleLines(r.header.LScope, r.header.Velocity, r.header.SampleInterval);
    ASSERT_EQ(lines, 1280u);
    ASSERT_TRUE(reader.readSamples(*lines, 3, r).ok());
    EXPECT_EQ(r.WaveA[1280], 9);
    EXPECT_EQ(r.WaveA[1281], 55);

    // The same text read in full stops at the damaged line, so the preview's success comes from
    // its bound.
    WaveRecord full;
    WaveFileReader fullReader = WaveFileReader::fromBytes(text);
    ASSERT_TRUE(fullReader.readHeader(full.header).ok());
    EXPECT_EQ(fullReader.readSamples(SampleLines, 3, full).failure, ReadFailure::Damaged);
}

// The file holds 1000 sample lines. Asking for 1280 fails as ShortFile, yet the 1000 lines read
// before the failure keep their values.
TEST(WavePreview, ARangeNeedingMoreLinesThanTheFileHoldsFails) {
    ScratchFolder folder;
    writeBytes(folder / "a.tdr", fileText(1000));
    WaveFileReader reader(folder / "a.tdr", WaveFileReader::PreviewChunk);
    WaveRecord r;
    ASSERT_TRUE(reader.readHeader(r.header).ok());
    EXPECT_EQ(reader.readSamples(1280, 3, r).failure, ReadFailure::ShortFile);
    EXPECT_EQ(r.WaveA[1000], 118);

    // A count above SampleLines can never be met and also fails as ShortFile.
    WaveFileReader beyond(folder / "a.tdr", WaveFileReader::PreviewChunk);
    ASSERT_TRUE(beyond.readHeader(r.header).ok());
    EXPECT_EQ(beyond.readSamples(SampleLines + 1, 3, r).failure, ReadFailure::ShortFile);
}

TEST(LineSource, ReadsOnlyTheChunksTheLinesAskedForNeed) {
    const std::string text = fileText(SampleLines);
    std::size_t delivered = 0;
    // The callback hands out the text in pieces and counts the bytes, so the test can see how much
    // of the file was asked for.
    LineSource source(
        [&](std::span<char> into) -> std::ptrdiff_t {
            const std::size_t n = std::min(into.size(), text.size() - delivered);
            std::memcpy(into.data(), text.data() + delivered, n);
            delivered += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        WaveFileReader::PreviewChunk);
    std::string_view line;
    // The header line and then 1280 sample lines; the last one returned is sample 1280 without its
    // line end.
    for (int i = 0; i < 1 + 1280; ++i) ASSERT_TRUE(source.nextLine(line));
    EXPECT_EQ(line, "118,0,0");
    // 1281 lines are 11.6 KiB of the 640 KiB file.
    EXPECT_LE(delivered, 2 * WaveFileReader::PreviewChunk);
}

// The callback never yields a line end. nextLine gives up once the line passes MaxLineBytes, so at
// most the limit plus two 4096-byte chunks are read.
TEST(LineSource, ALineLongerThanTheLimitFailsInsteadOfFillingTheMemory) {
    std::size_t delivered = 0;
    LineSource source(
        [&](std::span<char> into) -> std::ptrdiff_t {
            std::memset(into.data(), 'x', into.size());
            delivered += into.size();
            return static_cast<std::ptrdiff_t>(into.size());
        },
        4096);
    std::string_view line;
    EXPECT_FALSE(source.nextLine(line));
    EXPECT_TRUE(source.failed());
    EXPECT_LE(delivered, LineSource::MaxLineBytes + 2 * 4096);
}

}  // namespace
}  // namespace korvan::wavefile
