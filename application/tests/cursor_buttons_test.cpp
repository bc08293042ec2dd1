// The start- and end-cursor buttons: each shows the cursors with the left and
// right keys, and steps its cycle of cursor and zoom window.

#include <gtest/gtest.h>

#include <vector>

#include "cursor_fixture.h"

namespace korvan::app::testing {
namespace {

class CursorButtonsTest : public CursorFixture {};

// Over five start-cursor presses, the zoom is open on the 2nd and 5th. Each cursor step is 1
// sample while the zoom is open and 6 otherwise, and the caption switches to "起始放大" with the zoom.
// The start cursor is the active one, its zoom centre line is red, and picmain's scale follows the
// width of 2000.
TEST_F(CursorButtonsTest, FivePressesOfTheStartCursorButtonOpenTheZoomAtTheSecondAndFifth) {
    // Sets the trace width that picmain's scale width takes.
    useWidth(2000);
    std::vector<bool> zoom;
    std::vector<std::int32_t> steps;
    std::vector<std::string> captions;
    for (int i = 0; i < 5; ++i) {
        press(MenuButton::StartCursor);
        zoom.push_back(ui().picZoom.visible());
        steps.push_back(state().Xmove);
        captions.push_back(ui().cmdSelect[MenuButton::StartCursor].caption());
    }
    EXPECT_EQ(zoom, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(steps, (std::vector<std::int32_t>{6, 1, 6, 6, 1}));
    EXPECT_EQ(captions[0], "起始光标");
    EXPECT_EQ(captions[1], "起始放大");
    EXPECT_EQ(state().StartCursorOn, FlagTrue);
    EXPECT_EQ(state().EndCursorOn, FlagFalse);
    EXPECT_TRUE(ui().Line1.visible());
    EXPECT_TRUE(ui().Line2.visible());
    EXPECT_TRUE(ui().cmdLeft.visible());
    EXPECT_TRUE(ui().cmdStopLineMove.visible());
    EXPECT_FALSE(ui().cmdUp.visible());
    EXPECT_EQ(ui().lineZoomCenter.borderColor(), form::colors::Red);
    EXPECT_DOUBLE_EQ(ui().picmain.scaleWidth(), 2000);
}

// The first end-cursor press closes the start cursor's zoom and restores its caption. The second
// opens the zoom on the end cursor, with a blue centre line, and centres the window on T2 to
// within 1 twip.
TEST_F(CursorButtonsTest, TheEndCursorButtonTakesTheZoomOverOrClosesIt) {
    press(MenuButton::StartCursor);
    press(MenuButton::StartCursor);  // start zoom open
    ASSERT_TRUE(ui().picZoom.visible());

    press(MenuButton::EndCursor);  // end cycle at 1: closed
    EXPECT_FALSE(ui().picZoom.visible());
    EXPECT_EQ(ui().cmdSelect[MenuButton::StartCursor].caption(), "起始光标");

    press(MenuButton::EndCursor);  // at 2: open on the end cursor
    EXPECT_TRUE(ui().picZoom.visible());
    EXPECT_EQ(ui().cmdSelect[MenuButton::EndCursor].caption(), "终止放大");
    EXPECT_EQ(state().EndCursorOn, FlagTrue);
    EXPECT_EQ(state().StartCursorOn, FlagFalse);
    EXPECT_EQ(ui().lineZoomCenter.borderColor(), form::colors::Blue);
    EXPECT_DOUBLE_EQ(ui().lineZoomCenter.x1(), 100);
    const double zoomCentre = ui().picZoom.left() + ui().picZoom.width() / 2.0;
    EXPECT_NEAR(zoomCentre, ui().picmain.toTwipsX(state().T2), 1);

    // The start cursor's cycle starts again without the zoom.
    press(MenuButton::StartCursor);
    EXPECT_FALSE(ui().picZoom.visible());
    EXPECT_EQ(ui().cmdSelect[MenuButton::EndCursor].caption(), "终止光标");
}

// Two left taps move T2 from 240 to 238. After another button hides the lines, the start cursor
// brings Line2 back at 238. The distance 227 is 238 − 11, just as 229 below is 240 − 11.
TEST_F(CursorButtonsTest, AnotherButtonHidesTheCursorsWhichComeBackWhereTheyWere) {
    press(MenuButton::EndCursor);
    tap(ui().cmdLeft);
    tap(ui().cmdLeft);
    ASSERT_EQ(state().T2, 238);
    press(MenuButton::Gain);
    EXPECT_FALSE(ui().Line1.visible());
    EXPECT_FALSE(ui().Line2.visible());
    press(MenuButton::StartCursor);
    EXPECT_EQ(lineX(ui().Line2), 238);
    EXPECT_EQ(ui().lbldefault.caption(), "227");
}

// The velocity button shows both lines at their starting places 11 and 240 and the distance 229.
TEST_F(CursorButtonsTest, TheVelocityButtonShowsTheCursorsAndTheDistance) {
    press(MenuButton::Velocity);
    EXPECT_TRUE(ui().Line1.visible());
    EXPECT_TRUE(ui().Line2.visible());
    EXPECT_EQ(state().T1, 11);
    EXPECT_EQ(state().T2, 240);
    EXPECT_EQ(ui().lbldefault.caption(), "229");
}

}  // namespace
}  // namespace korvan::app::testing
