// Trace rendering on the form model: what Drawing draws, where, in which
// colour, what it changes in the arrays, and that no setting makes it read
// outside them.

#include "display/drawing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"

namespace korvan::app {
namespace {

using Samples = std::vector<std::int32_t>;

// The two trace colours compared exactly against each segment's colour: wave A is drawn red and a
// held or overlaid wave B black, except in the stable-arc method without a held wave, where wave A
// itself is black.
constexpr form::Color Red{0xFF0000};
constexpr form::Color Black{0x000000};

// Keeps the surface's segments in drawing order, so front() and back() are the first and last
// segment drawn in that colour.
std::vector<form::Segment> segmentsIn(const form::Surface& surface, form::Color color) {
    std::vector<form::Segment> out;
    for (const auto& seg : surface.segments())
        if (seg.color == color) out.push_back(seg);
    return out;
}

// A wave whose every sample differs from its neighbours, so a wrong index shows.
Samples rampWave(std::int32_t start) {
    Samples w(Instrument::WaveLength);
    // Taking i % 97 keeps the values small while each sample still differs from its neighbours,
    // since the step is 1 except at the wrap from start+96 back to start.
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = start + static_cast<std::int32_t>(i % 97);
    return w;
}

// Each test gets a fresh Instrument, loop and screen, so arrays rewritten by one drawing never
// carry into another test.
class DrawingTest : public ::testing::Test {
  protected:
    DrawingTest() {
        drawing.connect();
        setWidth(320);
        s.WaveA = rampWave(100);
        s.WaveB = rampWave(60);
    }

    void setWidth(std::int32_t width) {
        s.sWidth = width;
        // The scale runs from top 128 down by 128, so larger y values sit higher and the
        // horizontal scale is one unit per sample of sWidth.
        picmain().setScale(0, 128, width, -128);
    }
    void draw() { drawing.DrawMain(); }
    form::Surface& picmain() { return screen.surface("picmain"); }
    // Returns the last text printed on Picture2, or an empty string when nothing was printed
    // there.
    std::string picture2Text() {
        const auto& texts = screen.surface("Picture2").texts();
        return texts.empty() ? std::string() : texts.back().text;
    }

    Instrument s;
    form::VirtualEventLoop loop;
    MainScreen screen{loop};
    TraceDrawing drawing{s, screen, loop};
};

// The wide cases fit sWidth / 1000 rounded half to even with a floor of 1: 1500 gives 1.5 and
// rounds to 2, 2500 gives 2.5 and rounds to 2, 3500 gives 3.5 and rounds to 4; zero and negative
// widths also give 1. The preview cases fit sWidth / 96: 480 gives 5, 1440 gives 15, 10 falls to
// 1.
TEST(TraceStepTest, DecimatesWideDisplaysWithHalvesToEven) {
    struct Case {
        std::int32_t sWidth;
        bool preview;
        std::int16_t step;
    };
    const Case cases[] = {
        {320, false, 1},   {1499, false, 1},   {1500, false, 2},     {2500, false, 2},
        {3500, false, 4},  {50000, false, 50}, {150000, false, 150}, {0, false, 1},
        {-5000, false, 1}, {480, true, 5},     {1440, true, 15},     {10, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(traceStep(c.sWidth, c.preview), c.step)
            << c.sWidth << (c.preview ? " preview" : "");
    }
}

TEST_F(DrawingTest, LowVoltagePulseDrawsTraceARedOnBothSurfaces) {
    draw();
    // Read before any check because drawing copies sample 1 into sample 0, which then serves as
    // the baseline the trace is drawn against.
    const std::int32_t baseline = s.WaveA[1];
    EXPECT_EQ(s.WaveA[0], s.WaveA[1]);
    EXPECT_EQ(s.WaveB[0], s.WaveB[1]);
    const auto red = segmentsIn(picmain(), Red);
    // Segment i joins sample i at x = i + 1 to sample i + 1 at x = i + 2; with width 320 and step
    // 1, i runs from 3 to 319, so 319 - 3 + 1 = 317 segments.
    ASSERT_EQ(red.size(), 317u);  // i = 3 .. 319
    EXPECT_EQ(red.size(), picmain().segments().size());
    EXPECT_EQ(red.front().x1, 4);
    EXPECT_EQ(red.front().y1, baseline - s.WaveA[3]);
    EXPECT_EQ(red.front().x2, 5);
    EXPECT_EQ(red.front().y2, baseline - s.WaveA[4]);
    EXPECT_EQ(red.back().x2, 321);
    EXPECT_EQ(red.back().y2, baseline - s.WaveA[320]);
    EXPECT_EQ(s.TraceBaseline, baseline);

    // The second surface receives the same segments, so comparing the count and one y value checks
    // that it mirrors picmain.
    const auto& pic = screen.surface("pic");
    ASSERT_EQ(pic.segments().size(), red.size());
    EXPECT_EQ(pic.segments()[10].y1, red[10].y1);

    EXPECT_EQ(picture2Text(), "正常触发");
    EXPECT_EQ(screen("Picture2").backColor(), form::Color{0x008080});
    EXPECT_EQ(screen("cmdSelect", 15).backColor(), form::Color{0xC0FFFF});
    EXPECT_EQ(screen("cmdSelect", 15).caption(), "正常触发");
    // The virtual clock does not move during a drawing, so the elapsed time shown is zero.
    EXPECT_EQ(screen("lblTimer").caption(), "  画图耗时：0.00");
}

TEST_F(DrawingTest, TheIndicatorSpeaksTheInterfaceLanguage) {
    // The language button shows the language it would switch to, so the caption 中文 means the
    // English display is up.
    screen("cmdLangue").setCaption("中文");  // the English display is up
    draw();
    EXPECT_EQ(screen("cmdSelect", 15).caption(), "Trig");
    EXPECT_EQ(picture2Text(), "正常触发");  // the same text in both languages
}

TEST_F(DrawingTest, LowVoltagePulseDrawsTheHeldWaveBlackAtItsOwnOffset) {
    s.WaveBShown = FlagTrue;
    s.WaveBOffset = 8;
    draw();
    const auto black = segmentsIn(picmain(), Black);
    ASSERT_EQ(black.size(), 317u);
    // Wave B is drawn against its own sample 1 and raised by WaveBOffset: with offset 8 the first
    // black y1 is 8 + WaveB[1] - WaveB[3].
    EXPECT_EQ(black.front().y1, 8 + s.WaveB[1] - s.WaveB[3]);
    EXPECT_EQ(segmentsIn(picmain(), Red).size(), 317u);
    // Sample 0 of wave B equals its sample 1 after drawing, so this baseline matches the one used
    // for the black segments.
    EXPECT_EQ(s.TraceBaseline, 8 + s.WaveB[0]);
}

TEST_F(DrawingTest, StableArcWithAHeldWaveBringsTheLowerTraceToTheOtherLevel) {
    struct Case {
        const char* what;
        std::int32_t firstA, firstB;
        std::int32_t raiseA, raiseB;
    };
    const Case cases[] = {
        {"held wave 10 above", 100, 110, 10, 0},
        {"current wave 10 above", 110, 100, 0, 10},
        {"level", 100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Method = 2;
        s.WaveBShown = FlagTrue;
        s.WaveA = rampWave(0);
        s.WaveB = rampWave(0);
        s.WaveA[1] = c.firstA;
        s.WaveB[1] = c.firstB;
        const Samples a = s.WaveA, b = s.WaveB;
        draw();
        // Indices 65535 and 65536 reach the end of the array, showing that the raise covers the
        // whole recording and not only the drawn width.
        for (std::size_t i : {2u, 500u, 65535u, 65536u}) {
            EXPECT_EQ(s.WaveA[i], a[i] + c.raiseA) << "WaveA(" << i << ")";
            EXPECT_EQ(s.WaveB[i], b[i] + c.raiseB) << "WaveB(" << i << ")";
        }
        // After the raise both first samples are equal: with 100 and 110, wave A gains 10 and both
        // sample 0 values become 110.
        EXPECT_EQ(s.WaveA[0], s.WaveB[0]);
        EXPECT_EQ(segmentsIn(picmain(), Red).size(), 317u);
        EXPECT_EQ(segmentsIn(picmain(), Black).size(), 317u);
        EXPECT_EQ(picture2Text(), "已触发");
        // The change stays: a second drawing moves nothing.
        const Samples after = s.WaveA;
        // With the first samples now level the difference is zero, so a second drawing raises
        // nothing.
        draw();
        EXPECT_EQ(s.WaveA, after);
    }
}

TEST_F(DrawingTest, StableArcWithoutAHeldWaveDrawsTraceABlack) {
    s.Method = 2;
    s.WaveBShown = 1;  // tested for -1 exactly
    const Samples a = s.WaveA;
    draw();
    EXPECT_EQ(segmentsIn(picmain(), Black).size(), 317u);
    EXPECT_TRUE(segmentsIn(picmain(), Red).empty());
    EXPECT_EQ(picture2Text(), "已触发");
    // Sample 0 is left out because drawing overwrites it with sample 1; every other sample is
    // unchanged when no wave is held.
    EXPECT_TRUE(std::equal(a.begin() + 1, a.end(), s.WaveA.begin() + 1));
}

TEST_F(DrawingTest, PulseCurrentOverlayLiesOnTheTraceWithoutShiftOrOffset) {
    s.Method = 3;
    s.OverlayOn = FlagTrue;
    s.OverlayShift = 0;
    s.WaveBOffset = 0;
    for (std::int32_t delay : {0, 100}) {
        SCOPED_TRACE("TrigDelay " + std::to_string(delay));
        s.TrigDelay = delay;
        draw();
        const auto red = segmentsIn(picmain(), Red);
        const auto black = segmentsIn(picmain(), Black);
        ASSERT_EQ(red.size(), 317u);
        ASSERT_EQ(black.size(), red.size());
        // In the pulse-current method the trace starts TrigDelay samples later and uses sample 0
        // as its baseline: with delay 100 the first segment reads sample 103.
        EXPECT_EQ(red.front().y1, s.WaveA[0] - s.WaveA[3 + delay]);
        for (std::size_t k = 0; k < red.size(); ++k) {
            ASSERT_EQ(black[k].x1, red[k].x1);
            ASSERT_EQ(black[k].y1, red[k].y1);
            ASSERT_EQ(black[k].y2, red[k].y2);
        }
    }
}

TEST_F(DrawingTest, PulseCurrentOverlayIsTheTraceMovedLeftWithItsTailRepeatingSample65535) {
    s.Method = 3;
    s.OverlayOn = FlagTrue;
    screen.surface("Picture2").print("untouched");
    struct Case {
        std::int16_t shift;
        std::int32_t delay;
    };
    // Shift 30000 with delay 35000 reads from 65000 on, so j = 535 reads sample 65535 and j = 536
    // would read 65536, which the clamp holds at 65535.
    for (const Case c : {Case{25, 0}, Case{30000, 35000}, Case{-20, 0}}) {
        SCOPED_TRACE("shift " + std::to_string(c.shift) + " delay " + std::to_string(c.delay));
        s.OverlayShift = c.shift;
        s.TrigDelay = c.delay;
        s.WaveBOffset = 4;
        draw();
        for (std::int64_t j : {0, 1, 535, 536, 40000, 65535}) {
            const std::int64_t k = std::clamp<std::int64_t>(j + c.shift + c.delay, 0, 65535);
            EXPECT_EQ(s.WaveB[static_cast<std::size_t>(j)], s.WaveA[static_cast<std::size_t>(k)])
                << "WaveB(" << j << ")";
        }
        // In pulse current the baseline is wave A's sample 0 plus WaveBOffset, whatever the shift
        // or delay.
        EXPECT_EQ(s.TraceBaseline, 4 + s.WaveA[0]);
    }
    // Picture2 keeps the text printed before, so this method prints no trigger text there.
    EXPECT_EQ(picture2Text(), "untouched");
}

TEST_F(DrawingTest, LevelLinesFollowSample1InPulseCurrentAndHideInTheOtherMethods) {
    s.Method = 3;
    s.WaveA[1] = 30;
    draw();
    const auto& zoom = screen.surface("picZoom");
    for (int j = 1; j <= 7; ++j) {
        SCOPED_TRACE("level line " + std::to_string(j));
        const auto& line4 = screen.line("Line4", j);
        const auto& line9 = screen.line("Line9", j);
        // With sample 1 at 30 the seven lines sit 12 apart around 90: j = 1 gives 126, j = 4 gives
        // 90, j = 7 gives 54.
        const double y = 120 - 30 + 12 * (4 - j);
        EXPECT_TRUE(line4.visible());
        EXPECT_TRUE(line9.visible());
        EXPECT_NEAR(line4.y1(), y, 1e-6);
        EXPECT_NEAR(line4.y2(), y, 1e-6);
        EXPECT_NEAR(line4.x1(), 0, 1e-6);
        EXPECT_NEAR(line4.x2(), 320, 1e-6);
        EXPECT_NEAR(line9.y1(), y, 1e-6);
        // Line9 spans the zoom area to its right edge, scale left plus scale width, while Line4
        // spans picmain from 0 to sWidth.
        EXPECT_NEAR(line9.x2(), zoom.scaleLeft() + zoom.scaleWidth(), 1e-6);
        EXPECT_EQ(line4.drawMode(), form::DrawMode::CopyPen);
    }
    EXPECT_EQ(screen.line("Line4", 4).borderColor(), Red);
    EXPECT_EQ(screen.line("Line9", 4).borderColor(), Red);

    // Switching away from pulse current hides all seven lines in both areas on the next drawing.
    s.Method = 1;
    draw();
    for (int j = 1; j <= 7; ++j) {
        EXPECT_FALSE(screen.line("Line4", j).visible()) << j;
        EXPECT_FALSE(screen.line("Line9", j).visible()) << j;
    }
}

TEST_F(DrawingTest, PreviewDrawsTheGivenArrayWithTheCoarseStep) {
    setWidth(480);
    auto& preview = screen.surface("picPreview");
    preview.setScale(0, 128, 480, -128);
    Samples data = rampWave(10);
    drawing.Drawing(preview, preview, data, true);
    const auto segs = segmentsIn(preview, Red);
    // Step 5 from sample 3 gives (478 - 3) / 5 + 1 = 96 segments.
    ASSERT_EQ(segs.size(), 96u);  // i = 3, 8, ... 478
    EXPECT_EQ(segs[1].x1 - segs[0].x1, 5);
    // The first segment runs from sample 3 to sample 3 + 5 = 8, measured against data[0], which
    // drawing has set equal to data[1].
    EXPECT_EQ(segs[0].y2, data[0] - data[8]);
    EXPECT_EQ(data[0], data[1]);
    // The main area is drawn as well: the design has always drawn there.
    EXPECT_EQ(picmain().segments().size(), 96u);
}

TEST_F(DrawingTest, Picture2KeysColourTheTraceArea) {
    struct Case {
        int key;
        form::Color back;
    };
    // Taken before any key so the first case can check that key 65 leaves the starting colour.
    const form::Color start = picmain().backColor();
    const Case cases[] = {
        {65, start},  // other keys do nothing
        {90, form::Color{0xFFFFFF}},
        {88, form::Color{0x00FF00}},
        {67, form::Color{0xFF0000}},
        {13, form::Color{0xFF0000}},  // the colour stays until the next such key
    };
    for (const Case& c : cases) {
        screen("Picture2").keyDown(c.key);
        EXPECT_EQ(picmain().backColor(), c.back) << "key " << c.key;
    }
}

// Each case draws with the widths, delays and shifts at or past the limits of their types and
// checks every red segment's two sample indices against the array.
TEST_F(DrawingTest, NoWidthDelayOrShiftMakesItReadOutsideTheArrays) {
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int16_t method;
        std::int32_t sWidth;
        std::int32_t delay;
        std::int16_t shift;
        bool drawsRed;  // whether any segment of wave A has both its samples
    };
    // The cases alternate between drawing and not, so a picture that kept the
    // previous case's trace would show in a case that must draw nothing.
    const Case cases[] = {
        {1, 150000, 0, 0, true},
        {3, 65537, 65536, 32767, false},  // the delay leaves no second sample
        {2, 150000, 0, 0, true},
        {3, 50000, -70000, -32768, false},  // the first sample lies past the screen's width
        {3, 150000, 0, 0, true},
        {3, 50000, Max, 32767, false},
        {3, 50000, 60000, 0, true},
        {3, 50000, Min, -32768, false},
        {1, Max, 0, 0, true},  // one segment of the longest step
        {1, Min, 0, 0, false},
        {3, Max, -5, 0, true},    // one segment, from the first sample there is
        {3, 3, 65533, 0, false},  // step 1, but only samples 65536 and past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " sWidth " + std::to_string(c.sWidth) +
                     " TrigDelay " + std::to_string(c.delay) + " OverlayShift " +
                     std::to_string(c.shift));
        s.Method = c.method;
        s.WaveBShown = FlagTrue;
        s.OverlayOn = FlagTrue;
        s.TrigDelay = c.delay;
        s.OverlayShift = c.shift;
        setWidth(c.sWidth);
        draw();
        // Only the pulse-current method offsets sample indices by TrigDelay; the others read from
        // sample 0.
        const std::int64_t offset = c.method == 3 ? c.delay : 0;
        const auto red = segmentsIn(picmain(), Red);
        EXPECT_EQ(!red.empty(), c.drawsRed) << red.size() << " segments";
        for (const auto& seg : red) {
            // Sample index of a segment end: x - 1 + offset.
            ASSERT_GE(static_cast<std::int64_t>(seg.x1) - 1 + offset, 0);
            // Index 65536 is the highest sample any segment may reach, the same bound the
            // wide-range test below uses.
            ASSERT_LE(static_cast<std::int64_t>(seg.x2) - 1 + offset, 65536);
        }
    }
}

TEST_F(DrawingTest, AWideRangeDrawsTheTraceToTheEndOfTheRecording) {
    setWidth(150000);  // step 150
    draw();
    const auto red = segmentsIn(picmain(), Red);
    ASSERT_FALSE(red.empty());
    const auto lastSample = static_cast<std::int64_t>(red.back().x2) - 1;
    EXPECT_LE(lastSample, 65536);
    // With step 150 the last segment ends on a sample within one step of 65536, so the trace is
    // not cut short before the end of the recording.
    EXPECT_GT(lastSample + 150, 65536);
}

}  // namespace
}  // namespace korvan::app
