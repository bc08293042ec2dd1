// The zoom window follows the active cursor as the keys move it, and the
// X-axis overlay of the pulse-current method moves with the left and right
// keys.

#include <gtest/gtest.h>

#include "cursor_fixture.h"
#include "display/overlay_shift.h"

namespace korvan::app::testing {
namespace {

class CursorFollowTest : public CursorFixture {};

TEST_F(CursorFollowTest, TheZoomWindowFollowsTheCursorTheKeysMove) {
    for (std::size_t i = 0; i < state().WaveA.size(); ++i)
        state().WaveA[i] = static_cast<int>(i % 64);
    press(MenuButton::EndCursor);
    press(MenuButton::EndCursor);  // zoom on the end cursor
    ASSERT_TRUE(ui().picZoom.visible());
    const int leftBefore = ui().picZoom.left();
    for (int i = 0; i < 20; ++i) tap(ui().cmdLeft);
    EXPECT_EQ(state().T2, 220);
    const double centre = ui().picZoom.left() + ui().picZoom.width() / 2.0;
    EXPECT_NEAR(centre, ui().picmain.toTwipsX(220), 1);
    EXPECT_LT(ui().picZoom.left(), leftBefore);
    const form::Segment& atCursor = ui().picZoom.segments()[100];
    EXPECT_EQ(atCursor.y1, state().WaveA[2] - state().WaveA[220]);
}

class OverlayShiftTest : public CursorFixture {
  protected:
    void SetUp() override {
        CursorFixture::SetUp();
        for (int presses = 0; presses < 3 && state().Method != 3; ++presses)
            press(MenuButton::Method);
        ASSERT_EQ(state().Method, 3) << "the method button never reached pulse current";
        press(MenuButton::WaveB);  // "X轴法": the keys shift the overlay
        state().MoveStep = 5;
    }
};

TEST_F(OverlayShiftTest, LeftShiftsTheCopyAndRightShiftsItBackButNotBelowNone) {
    tap(ui().cmdLeft);
    tap(ui().cmdLeft);
    EXPECT_EQ(state().OverlayShift, 10);
    tap(ui().cmdRight);
    EXPECT_EQ(state().OverlayShift, 5);
    state().OverlayShift = 3;
    tap(ui().cmdRight);
    EXPECT_EQ(state().OverlayShift, 3);
}

TEST_F(OverlayShiftTest, TheShiftStopsAtTheLargestCount) {
    state().OverlayShift = 32760;
    ui().cmdLeft.mouseDown(form::MouseButton::Right, 0, 0);
    ui().cmdLeft.mouseUp(form::MouseButton::Right, 0, 0);
    loop.runFor(2000);
    EXPECT_EQ(state().OverlayShift, 32765);
    EXPECT_TRUE(keysIdle());
}

// Each limit from both sides: the largest count is reached but not passed, a
// shift of exactly one step goes back to none, and only the pulse-current
// method has an overlay to shift.
TEST(OverlayShiftLimits, TheLargestCountIsReachedAndOneStepGoesBackToNone) {
    Instrument s;
    s.Method = 3;
    s.MoveStep = 5;
    int drawings = 0, stops = 0;
    const OverlayHooks hooks{.Drawing = [&] { ++drawings; }, .StopMove = [&] { ++stops; }};
    s.OverlayShift = 32762;
    OverlayShiftLeft(s, hooks);
    EXPECT_EQ(s.OverlayShift, 32767);
    EXPECT_EQ(stops, 0);
    OverlayShiftLeft(s, hooks);
    EXPECT_EQ(s.OverlayShift, 32767);
    EXPECT_EQ(stops, 1);
    s.OverlayShift = 5;
    OverlayShiftRight(s, hooks);
    EXPECT_EQ(s.OverlayShift, 0);
    s.OverlayShift = 4;
    OverlayShiftRight(s, hooks);
    EXPECT_EQ(s.OverlayShift, 4);
    EXPECT_EQ(drawings, 3);
    for (const std::int16_t method : {1, 2}) {
        SCOPED_TRACE(method);
        s.Method = method;
        s.OverlayShift = 5;
        OverlayShiftLeft(s, hooks);
        OverlayShiftRight(s, hooks);
        EXPECT_EQ(s.OverlayShift, 5);
        EXPECT_EQ(drawings, 3);
    }
}

}  // namespace
}  // namespace korvan::app::testing
