// The zoom window: 202 samples around the active cursor at one sample per
// unit; samples before the start or past the end of the recording are never
// read, and that part of the window stays empty.

#include "display/zoom.h"

#include <gtest/gtest.h>

#include <string>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"

namespace korvan::app::testing {
namespace {

class ZoomTest : public ::testing::Test {
  protected:
    ZoomTest() { ui.picZoom.setScale(0, 128, 200, -128); }

    const std::vector<form::Segment>& segments() { return ui.picZoom.segments(); }

    form::VirtualEventLoop loop;
    Instrument state;
    MainScreen screen{loop};
    MainControls& ui = screen.ui();
    ZoomWindow zoom{state, ui};
};

TEST_F(ZoomTest, AFlatTraceAtTheReferenceLevelIsARedLineThroughTheMiddle) {
    std::fill(state.WaveA.begin(), state.WaveA.end(), 128);
    state.T2 = 1000;
    state.EndCursorOn = FlagTrue;
    zoom.DrawZoom();
    ASSERT_EQ(segments().size(), 202u);
    for (const form::Segment& s : segments()) {
        EXPECT_EQ(s.y1, 0);
        EXPECT_EQ(s.y2, 0);
        EXPECT_EQ(s.color, form::colors::Red);
    }
    EXPECT_EQ(segments().front().x1, 1);
    EXPECT_EQ(segments().back().x2, 203);
}

TEST_F(ZoomTest, TheCursorsSampleLandsJustRightOfTheCentre) {
    for (std::size_t i = 0; i < state.WaveA.size(); ++i) state.WaveA[i] = static_cast<int>(i % 50);
    state.T1 = 777;
    state.StartCursorOn = FlagTrue;
    zoom.DrawZoom();
    const form::Segment& atCursor = segments()[100];
    EXPECT_EQ(atCursor.x1, 101);
    EXPECT_EQ(atCursor.y1, state.WaveA[2] - state.WaveA[777]);
}

struct EdgeCase {
    std::int32_t cursor;
    std::size_t segments;
    double firstX;
};

class ZoomEdgeTest : public ZoomTest, public ::testing::WithParamInterface<EdgeCase> {};

INSTANTIATE_TEST_SUITE_P(Ends, ZoomEdgeTest,
                         ::testing::Values(EdgeCase{50, 152, 51},    // empty from 1 to 50
                                           EdgeCase{0, 102, 101},    // half the window
                                           EdgeCase{-500, 0, 0},     // nothing to read
                                           EdgeCase{65500, 136, 1},  // reads up to 65536
                                           EdgeCase{65636, 0, 0},    // all past the end
                                           EdgeCase{2'147'483'600, 0, 0}));

TEST_P(ZoomEdgeTest, SegmentsOutsideTheRecordingAreSkipped) {
    const EdgeCase& c = GetParam();
    state.T2 = c.cursor;
    state.EndCursorOn = FlagTrue;
    zoom.DrawZoom();
    ASSERT_EQ(segments().size(), c.segments);
    if (c.segments > 0) {
        EXPECT_EQ(segments().front().x1, c.firstX);
    }
}

TEST_F(ZoomTest, AHeldWaveIsDrawnBlackAboveTheTraceByItsOffset) {
    std::fill(state.WaveA.begin(), state.WaveA.end(), 100);
    std::fill(state.WaveB.begin(), state.WaveB.end(), 100);
    state.WaveB[3] = 110;  // the held wave's own reference level
    state.WaveBShown = FlagTrue;
    state.WaveBOffset = 12;
    state.T2 = 1000;
    state.EndCursorOn = FlagTrue;
    zoom.DrawZoom();
    ASSERT_EQ(segments().size(), 404u);
    EXPECT_EQ(segments()[202].color, form::colors::Black);
    // Its base is WaveBOffset + WaveB(3): 12 + 110 - WaveB(900) = 22.
    EXPECT_EQ(segments()[202].y1, 22);
}

TEST_F(ZoomTest, InThePulseCurrentMethodTheWindowShowsTheDelayedSamplesOfTheMainTrace) {
    // Every sample differs from its neighbours, so a window off by the delay shows.
    for (std::size_t i = 0; i < state.WaveA.size(); ++i) state.WaveA[i] = static_cast<int>(i % 97);
    std::fill(state.WaveB.begin(), state.WaveB.end(), 60);
    state.WaveB[1000] = 90;  // the overlay copy carries the delay already
    state.Method = 3;
    state.WaveBShown = FlagTrue;
    state.T1 = state.T2 = 1000;
    for (const bool endCursor : {true, false}) {
        state.EndCursorOn = endCursor ? FlagTrue : FlagFalse;
        state.StartCursorOn = endCursor ? FlagFalse : FlagTrue;
        for (const std::int32_t delay : {0, 300, 4000}) {
            SCOPED_TRACE(std::string(endCursor ? "end" : "start") + " cursor, TrigDelay " +
                         std::to_string(delay));
            state.TrigDelay = delay;
            zoom.DrawZoom();
            ASSERT_EQ(segments().size(), 404u);
            // The main area draws WaveA(i + TrigDelay) at x = i + 1: the cursor
            // at x = 1000 stands on WaveA(999 + TrigDelay), drawn on the centre
            // mark at x = 100, and WaveA(1000 + TrigDelay) one unit right of it.
            const auto under = static_cast<std::size_t>(999 + delay);
            const form::Segment& centre = segments()[99];
            EXPECT_EQ(centre.x2, 101);
            EXPECT_EQ(centre.y1, state.WaveA[2] - state.WaveA[under]);
            EXPECT_EQ(centre.y2, state.WaveA[2] - state.WaveA[under + 1]);
            const form::Segment& overlay = segments()[202 + 100];
            EXPECT_EQ(overlay.y1, state.WaveA[2] - 90);
        }
    }
}

TEST_F(ZoomTest, InThePulseCurrentMethodTheCentreMarkShowsWhichCursor) {
    state.Method = 3;
    state.EndCursorOn = FlagTrue;
    zoom.DrawZoom();
    EXPECT_EQ(ui.lineZoomCenter.borderColor(), form::colors::Blue);
    state.EndCursorOn = FlagFalse;
    state.StartCursorOn = FlagTrue;
    zoom.DrawZoom();
    EXPECT_EQ(ui.lineZoomCenter.borderColor(), form::colors::Red);
}

}  // namespace
}  // namespace korvan::app::testing
