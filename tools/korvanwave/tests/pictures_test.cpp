#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>

#include "wave_files.h"

namespace korvan::wavetool {
namespace {

using testing::run;
using testing::syntheticRecord;
using testing::writeWave;
namespace wf = wavefile;

bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool isGrid(QRgb c) {
    return qRed(c) == 0x40 && qGreen(c) == 0x40 && qBlue(c) == 0x40;
}
bool isBlue(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}

// Columns of the picture's top row half that hold a pixel of the colour.
std::vector<int> columnsWith(const QImage& image, bool (*colour)(QRgb), int fromY, int toY) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = fromY; y < toY; ++y)
            if (colour(image.pixel(x, y))) {
                columns.push_back(x);
                break;
            }
    return columns;
}

std::size_t pdfPages(const std::string& pdf) {
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The text a reader gets out of a PDF: pdftotext of poppler-utils, which
// scripts/setup-deps.sh installs.
std::string extractedText(const std::string& pdfPath) {
    const std::string command = "pdftotext -enc UTF-8 '" + pdfPath + "' - 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    return text;
}

TEST(PicturesTest, PlotDrawsTraceAndCursorsWhereTheInstrumentPutsThem) {
    test_support::TempFolder folder;
    wf::WaveRecord record = syntheticRecord();  // 1000 m at 160 m/us: sWidth 1000
    record.header.FaultDistance = 500;
    const std::string file = writeWave(folder, "shot.tdr", record);
    const auto plot = run({"plot", file, "-o", folder.file("shot.png")});
    ASSERT_EQ(plot.status, 0) << plot.err;

    QImage image(QString::fromStdString(folder.file("shot.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1200);
    // The trace area's back colour in a corner clear of the grid.
    EXPECT_EQ(QColor(image.pixel(1100, 450)), QColor(0xFF, 0xE0, 0xC0));
    // The start cursor at sample 11 and the end cursor 500 samples further,
    // 1.2 pixels a sample: blue only at the end cursor, over the whole height.
    const std::vector<int> blue = columnsWith(image, isBlue, 0, 500);
    ASSERT_FALSE(blue.empty());
    EXPECT_NEAR(blue.front(), 511 * 1.2, 2);
    EXPECT_LE(blue.back() - blue.front(), 3);
    // The red trace runs along the middle from the launch to the end of the
    // range; its flat part sits on y = 0, half-way down the area.
    const std::vector<int> red = columnsWith(image, isRed, 250, 350);
    EXPECT_GT(red.size(), 1000u);

    // The grid is hidden, as when the instrument starts, unless asked for.
    EXPECT_TRUE(columnsWith(image, isGrid, 100, 200).empty());
    ASSERT_EQ(run({"plot", "--grid", file, "-o", folder.file("grid.png")}).status, 0);
    const QImage withGrid(QString::fromStdString(folder.file("grid.png")));
    EXPECT_GE(columnsWith(withGrid, isGrid, 100, 200).size(), 8u);
}

TEST(PicturesTest, PlotOfInterpolatedSamplesSpansTheSameMetres) {
    test_support::TempFolder folder;
    wf::WaveRecord record = syntheticRecord();  // 1000 m at 160 m/us
    record.header.SampleInterval = 6.25;        // sWidth 2000: 0.6 pixels a sample
    record.header.FaultDistance = 500;          // 1000 samples of 0.5 m past the launch
    const std::string file = writeWave(folder, "shot.tdr", record);
    ASSERT_EQ(run({"plot", file, "-o", folder.file("shot.png")}).status, 0);

    QImage image(QString::fromStdString(folder.file("shot.png")));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 1200);
    // The end cursor at 500 m lies where it lies at 12.5 ns, near the middle.
    const std::vector<int> blue = columnsWith(image, isBlue, 0, 500);
    ASSERT_FALSE(blue.empty());
    EXPECT_NEAR(blue.front(), 1011 * 0.6, 2);
    EXPECT_LE(blue.back() - blue.front(), 3);
}

TEST(PicturesTest, PlotRefusesWhatItCannotWriteAndLeavesNoPartialFile) {
    test_support::TempFolder folder;
    const std::string good = writeWave(folder, "good.tdr", syntheticRecord());
    const std::string damaged = folder.write("damaged.tdr", "1,160,1000\r\n");
    const std::string kept = folder.write("kept.png", "earlier picture");

    const auto svg = run({"plot", good, "-o", folder.file("out.svg")});
    EXPECT_EQ(svg.status, 2);
    EXPECT_NE(svg.err.find("SVG"), std::string::npos);
    EXPECT_EQ(run({"plot", good, "-o", folder.file("out.jpg")}).status, 2);

    const auto bad = run({"plot", damaged, "-o", kept});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(folder.read("kept.png"), "earlier picture");

    const auto noFolder = run({"plot", good, "-o", folder.file("missing/out.png")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("cannot write"), std::string::npos);

    EXPECT_EQ(run({"plot", good, "-o", folder.file("out.pdf")}).status, 0);
    EXPECT_EQ(folder.read("out.pdf").substr(0, 5), "%PDF-");
}

TEST(PicturesTest, ReportHasOnePagePerFileAndNoneWhenAFileIsBad) {
    test_support::TempFolder folder;
    wf::WaveRecord arc = syntheticRecord(500, 30);
    arc.header.Method = 2;
    arc.header.WaveBShown = true;
    wf::WaveRecord current = syntheticRecord();
    current.header.Method = 3;
    const std::vector<std::string> files = {writeWave(folder, "a.tdr", syntheticRecord()),
                                            writeWave(folder, "b.sim", arc),
                                            writeWave(folder, "c.pcm", current)};
    const auto report =
        run({"report", files[0], files[1], files[2], "-o", folder.file("report.pdf")});
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string pdf = folder.read("report.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfPages(pdf), 3u);

    const std::string damaged = folder.write("damaged.tdr", "");
    const auto bad = run({"report", files[0], damaged, "-o", folder.file("bad.pdf")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("no report written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("bad.pdf")));
    EXPECT_EQ(run({"report", files[0], "-o", folder.file("report.png")}).status, 2);
}

}  // namespace
}  // namespace korvan::wavetool

namespace korvan::wavetool {
namespace {

// Files a hostile or broken writer could leave: samples at the 32-bit limits,
// the longest range at a crawling velocity, every method. Each command gives
// its own answer, never a crash: the search fails or is not made, the traces
// are compared, listed, drawn and reported, and a two-ended location is
// refused for want of echo times.
TEST(ExtremeFilesTest, EveryCommandAnswersOnSamplesAtTheLimits) {
    const struct {
        std::int16_t method;
        const char* find;  // after "FILE: "
        const char* diff;  // against the method 1 file
    } cases[] = {
        // The slopes of method 1 do not fit their 16 bits. Method 2 compares
        // the two waves, which agree again a sample or two before the
        // strongest difference, too close to the window's start.
        {1, "the search failed on this trace", "the traces do not part (within 1 counts)"},
        {2, "no fault found", "the traces do not part (within 1 counts)"},
        // Method 3 keeps its samples where they are, so the two files differ
        // from the first sample on: 10 samples before the launch at 12.5 ns
        // and 0.01 m/us are 10 x 12.5 x 0.01 / 2000 m.
        {3, "no automatic search in this method",
         "the traces part at sample 1: -0.001 m ± 0.000 m (at 0.01 m/us)"},
        {4, "no automatic search in this method", "the traces do not part (within 1 counts)"},
    };
    test_support::TempFolder folder;
    const auto extremeFile = [&](std::int16_t method) {
        wf::WaveRecord r = testing::syntheticRecord();
        r.header.Method = method;
        r.header.WaveBShown = true;
        r.header.LScope = 50000;
        r.header.Velocity = 0.01;
        r.header.FaultDistance = 1e12;
        for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
            r.WaveA[k] = k % 2 == 0 ? INT32_MAX : INT32_MIN;
            r.WaveB[k] = k % 3 == 0 ? INT32_MIN : INT32_MAX;
        }
        return writeWave(folder, "extreme" + std::to_string(method) + ".tdr", r);
    };
    const std::string first = extremeFile(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string file = c.method == 1 ? first : extremeFile(c.method);

        const auto find = run({"find", file});
        EXPECT_EQ(find.status, 0);
        EXPECT_EQ(find.out, file + ": " + c.find + "\n");
        EXPECT_EQ(find.err, "");

        const auto diff = run({"diff", file, first});
        EXPECT_EQ(diff.status, 0);
        EXPECT_EQ(diff.out, std::string(c.diff) + "\n");

        // Every sample line, and the time and distance of the first worked
        // out by hand: -125 ns, -125 x 0.01 / 2000 m, ± a quarter sample.
        const auto csv = run({"csv", file});
        EXPECT_EQ(csv.status, 0);
        EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), wf::SampleLines + 1);
        EXPECT_NE(csv.out.find("\n1,-125,-0.000625,3.125e-05,"), std::string::npos);

        const auto info = run({"info", "--json", file});
        EXPECT_EQ(info.status, 0);
        EXPECT_NE(info.out.find("\"Method\": " + std::to_string(c.method) +
                                ", \"Velocity\": 0.01, \"LScope\": 50000"),
                  std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find("\"FaultDistance\": 1000000000000"), std::string::npos);

        const std::string png = folder.file("x" + std::to_string(c.method) + ".png");
        const auto plot = run({"plot", file, "-o", png});
        EXPECT_EQ(plot.status, 0) << plot.err;
        EXPECT_EQ(QImage(QString::fromStdString(png)).width(), 1200);

        const std::string pdf = "x" + std::to_string(c.method) + ".pdf";
        const auto report = run({"report", file, "-o", folder.file(pdf)});
        EXPECT_EQ(report.status, 0) << report.err;
        EXPECT_EQ(pdfPages(folder.read(pdf)), 1u);

        const auto locate = run({"locate", "--a", file, "--b", first, "--length", "100"});
        EXPECT_EQ(locate.status, 1);
        EXPECT_EQ(locate.out, "");
        EXPECT_EQ(locate.err, "korvanwave: " + file + " (end A): " + c.find +
                                  "; --stored uses the file's fault distance\n"
                                  "korvanwave: " +
                                  first +
                                  " (end B): the search failed on this trace; --stored uses "
                                  "the file's fault distance\n");
    }
}

// A name with "fi" and "fl" (ligatures in most fonts) must come out of the
// report and of a PDF plot as typed, not as one glyph U+FB01 or U+FB02.
TEST(PicturesTest, NamesInAPdfExtractAsTyped) {
    test_support::TempFolder folder;
    wf::WaveRecord record = syntheticRecord();
    record.header.FaultDistance = 300;
    const std::string file = writeWave(folder, "fixture_reflow.TDR", record);
    ASSERT_EQ(run({"report", file, "-o", folder.file("report.pdf")}).status, 0);
    ASSERT_EQ(run({"plot", file, "-o", folder.file("plot.pdf")}).status, 0);
    for (const char* pdf : {"report.pdf", "plot.pdf"}) {
        SCOPED_TRACE(pdf);
        const std::string text = extractedText(folder.file(pdf));
        EXPECT_NE(text.find("fixture_reflow.TDR"), std::string::npos) << text;
        EXPECT_EQ(text.find("\xEF\xAC"), std::string::npos) << "a ligature glyph: " << text;
    }
    const std::string report = extractedText(folder.file("report.pdf"));
    EXPECT_NE(report.find("Fault distance stored"), std::string::npos) << report;
}

}  // namespace
}  // namespace korvan::wavetool
