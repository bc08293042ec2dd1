// The pointer on the trace area: a press near a cursor, hovering (start cursor
// within 20 % of the pointer's x, end cursor within 4 %), dragging between the
// limits, the setting that turns hover and drag off, and the level marker.

#include <gtest/gtest.h>

#include "cursor_fixture.h"

namespace korvan::app::testing {
namespace {

using form::MouseButton;
using form::MousePointer;

class CursorPointerTest : public CursorFixture {
  protected:
    // The cursors at t1 and t2 on a display `width` samples wide.
    void showCursorsAt(std::int32_t width, std::int32_t t1, std::int32_t t2) {
        press(MenuButton::Gain);  // the cursors away, so that they are placed afresh
        useWidth(width);
        state().T1 = t1;
        state().T2 = t2;
        press(MenuButton::EndCursor);
    }
    void hover(double x) { ui().picmain.mouseMove(MouseButton::None, x, 0); }
    void drag(double x) { ui().picmain.mouseMove(MouseButton::Left, x, 0); }
};

struct HoverCase {
    double x;
    std::int16_t start, end;
    MousePointer pointer;
};

class CursorHoverTest : public CursorPointerTest,
                        public ::testing::WithParamInterface<HoverCase> {};

// Start cursor at 850, end cursor at 1010. The flags start as start cursor off,
// end cursor on, so a hover over neither leaves them.
INSTANTIATE_TEST_SUITE_P(
    Shares, CursorHoverTest,
    ::testing::Values(HoverCase{1000, FlagTrue, FlagFalse, MousePointer::SizeWE},  // 15 %
                      HoverCase{1020, FlagTrue, FlagFalse,
                                MousePointer::SizeWE},  // both: start wins
                      HoverCase{1060, FlagTrue, FlagFalse, MousePointer::SizeWE},   // 19.8 %
                      HoverCase{1070, FlagFalse, FlagTrue, MousePointer::Default},  // 20.6 %, 5.6 %
                      HoverCase{600, FlagFalse, FlagTrue, MousePointer::Default}));

TEST_P(CursorHoverTest, PicksTheCursorByItsShareOfThePointersX) {
    const HoverCase& c = GetParam();
    showCursorsAt(2000, 850, 1010);
    state().StartCursorOn = FlagFalse;
    state().EndCursorOn = FlagTrue;
    hover(c.x);
    EXPECT_EQ(state().StartCursorOn, c.start);
    EXPECT_EQ(state().EndCursorOn, c.end);
    EXPECT_EQ(ui().picmain.mousePointer(), c.pointer);
}

TEST_F(CursorPointerTest, TheEndCursorIsPickedWithinFourPerCent) {
    showCursorsAt(2000, 100, 1000);
    hover(1030);  // 2.9 % from the end cursor
    EXPECT_EQ(state().EndCursorOn, FlagTrue);
    EXPECT_EQ(state().StartCursorOn, FlagFalse);
    state().EndCursorOn = FlagFalse;
    hover(1050);  // 4.8 %
    EXPECT_EQ(state().EndCursorOn, FlagFalse);
    EXPECT_EQ(ui().picmain.mousePointer(), MousePointer::Default);
}

TEST_F(CursorPointerTest, DraggingMovesTheActiveCursorUpToTheOtherOne) {
    showCursorsAt(2000, 500, 1000);
    hover(520);  // start cursor
    drag(700);
    EXPECT_EQ(state().T1, 700);
    drag(1500);  // held at the end cursor
    EXPECT_EQ(state().T1, 1000);

    showCursorsAt(2000, 500, 1000);
    hover(1010);  // end cursor
    drag(1040);
    EXPECT_EQ(state().T2, 1040);
    EXPECT_EQ(state().T1, 500);
    EXPECT_EQ(ui().lbldefault.caption(), "540");
}

TEST_F(CursorPointerTest, ADragEndsALatchedKeyMove) {
    showCursorsAt(2000, 500, 1000);
    ui().cmdLeft.mouseDown(MouseButton::Right, 0, 0);
    ui().cmdLeft.mouseUp(MouseButton::Right, 0, 0);
    ASSERT_TRUE(ui().cmdStopLineMove.enabled());
    drag(1030);
    EXPECT_TRUE(keysIdle());
    EXPECT_FALSE(ui().cmdStopLineMove.enabled());
    const std::int32_t t2 = state().T2;
    loop.runFor(3000);
    EXPECT_EQ(state().T2, t2);
}

TEST_F(CursorPointerTest, APressWithinThreeUnitsMovesTheActiveCursorThere) {
    showCursorsAt(2000, 500, 1000);  // end cursor not active yet
    ui().picmain.mouseDown(MouseButton::Left, 1002.5, 0);
    EXPECT_EQ(state().T2, 1000);
    state().EndCursorOn = FlagTrue;
    ui().picmain.mouseDown(MouseButton::Left, 1002.5, 0);
    EXPECT_EQ(state().T2, 1002);                         // halves to the even neighbour
    ui().picmain.mouseDown(MouseButton::Left, 1006, 0);  // 4 units away
    EXPECT_EQ(state().T2, 1002);
}

// Every reach holds at its limit and ends just past it. The shares are exact
// in binary at these places: 212.5 / 1062.5 = 20 %, 50 / 1250 = 4 %,
// 75 / 1250 = 6 %.
TEST_F(CursorPointerTest, EachReachHoldsAtItsLimitAndEndsJustPastIt) {
    showCursorsAt(2000, 500, 1000);
    state().StartCursorOn = FlagTrue;
    state().EndCursorOn = FlagFalse;
    ui().picmain.mouseDown(MouseButton::Left, 503, 0);  // a press 3 units away
    EXPECT_EQ(state().T1, 503);
    ui().picmain.mouseDown(MouseButton::Left, 506.5, 0);  // 3.5 units away
    EXPECT_EQ(state().T1, 503);

    showCursorsAt(2000, 850, 1010);
    state().StartCursorOn = FlagFalse;
    state().EndCursorOn = FlagTrue;
    hover(1062.5);  // the start cursor at 20 % of the pointer's x
    EXPECT_EQ(state().StartCursorOn, FlagTrue);

    showCursorsAt(2000, 100, 1200);
    state().EndCursorOn = FlagFalse;
    hover(1250);  // the end cursor at 4 %
    EXPECT_EQ(state().EndCursorOn, FlagTrue);
    EXPECT_EQ(ui().picmain.mousePointer(), MousePointer::SizeWE);

    showCursorsAt(2000, 500, 1175);
    state().StartCursorOn = FlagFalse;
    state().EndCursorOn = FlagTrue;
    drag(1250);  // the end cursor dragged from 6 % away
    EXPECT_EQ(state().T2, 1250);
    showCursorsAt(2000, 500, 1175);
    state().StartCursorOn = FlagFalse;
    state().EndCursorOn = FlagTrue;
    drag(1251);  // 6.07 %: too far to take it
    EXPECT_EQ(state().T2, 1175);
}

// A drag puts the start cursor no further left than x = 11.
TEST_F(CursorPointerTest, TheStartCursorIsDraggedNoFurtherLeftThan11) {
    showCursorsAt(2000, 500, 1000);
    hover(520);
    drag(10);
    EXPECT_EQ(state().T1, 500);
    drag(11);
    EXPECT_EQ(state().T1, 11);
}

// The marker is grabbed within 3 units, and a press places it only inside
// +-110 of the middle.
TEST_F(CursorPointerTest, TheMarkerIsGrabbedWithinThreeUnitsAndPlacedInsideItsRange) {
    form::Surface& picmain = ui().picmain;
    picmain.mouseMove(MouseButton::None, 100, 0);
    picmain.mouseDown(MouseButton::Left, 100, 0);  // the marker now at 0
    ASSERT_EQ(state().MarkerLevel, 0);
    picmain.mouseMove(MouseButton::None, 100, 3);
    EXPECT_EQ(state().MarkerGrab, FlagTrue);
    picmain.mouseMove(MouseButton::None, 100, 3.5);
    EXPECT_EQ(state().MarkerGrab, FlagFalse);

    for (int y = 2; y <= 108; y += 2) picmain.mouseMove(MouseButton::Left, 100, y);
    ASSERT_EQ(state().MarkerLevel, 108);
    picmain.mouseMove(MouseButton::None, 100, 108);
    picmain.mouseDown(MouseButton::Left, 100, 110);
    EXPECT_EQ(state().MarkerLevel, 108);
    picmain.mouseDown(MouseButton::Left, 100, 109);
    EXPECT_EQ(state().MarkerLevel, 109);
}

TEST_F(CursorPointerTest, WithTheSettingNoHoverAndDragDoNothingButAPressStillMoves) {
    state().MouseCursorMode = "NO";
    showCursorsAt(2000, 500, 1000);
    hover(510);
    EXPECT_EQ(state().StartCursorOn, FlagFalse);
    EXPECT_EQ(ui().picmain.mousePointer(), MousePointer::Default);
    state().StartCursorOn = FlagTrue;
    drag(700);
    EXPECT_EQ(state().T1, 500);
    ui().picmain.mouseDown(MouseButton::Left, 502, 0);
    EXPECT_EQ(state().T1, 502);
}

TEST_F(CursorPointerTest, TheLevelMarkerIsGrabbedAndDraggedWhileTheCursorsAreAway) {
    form::Surface& picmain = ui().picmain;
    picmain.mouseMove(MouseButton::None, 100, 2);
    EXPECT_EQ(state().MarkerGrab, FlagTrue);
    EXPECT_EQ(picmain.mousePointer(), MousePointer::SizeNS);
    // Every move first checks the hover, so a drag follows a pointer that
    // stays within reach of the marker.
    for (int y = 2; y <= 40; y += 2) picmain.mouseMove(MouseButton::Left, 100, y);
    EXPECT_EQ(state().MarkerLevel, 40);
    EXPECT_EQ(ui().lblpicoffset.caption(), "40");
    EXPECT_DOUBLE_EQ(ui().Line6[3].y1(), 40);
    EXPECT_DOUBLE_EQ(ui().Line6[0].y2(), 37);
    EXPECT_DOUBLE_EQ(ui().Line6[2].y2(), 43);
    picmain.mouseMove(MouseButton::Left, 100, 60);  // a jump loses it
    EXPECT_EQ(state().MarkerGrab, FlagFalse);
    EXPECT_EQ(state().MarkerLevel, 40);

    picmain.mouseMove(MouseButton::None, 100, 41);
    picmain.mouseDown(MouseButton::Left, 100, 42);
    EXPECT_EQ(state().MarkerLevel, 42);
    for (int y = 44; y <= 120; y += 2) picmain.mouseMove(MouseButton::Left, 100, y);
    EXPECT_EQ(state().MarkerLevel, 108);  // stays inside +-110

    picmain.mouseMove(MouseButton::None, 100, 108);
    press(MenuButton::StartCursor);  // the cursors take the pointer
    picmain.mouseMove(MouseButton::Left, 100, 106);
    EXPECT_EQ(state().MarkerLevel, 108);
}

}  // namespace
}  // namespace korvan::app::testing
