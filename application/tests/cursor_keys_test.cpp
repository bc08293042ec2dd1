// The left and right side keys in the two cursor menus: one step at once, the
// next after 1 s, then every 50 ms while held; the right mouse button latches
// the move until the stop key or a limit; every limit of the step table.

#include <gtest/gtest.h>

#include "cursor_fixture.h"
#include "form/keys.h"

namespace korvan::app::testing {
namespace {

// After start-up the display is 320 samples wide (one sample per metre of the
// 320 m range); the cursors first stand at 11 and 240, and step by 1.
class CursorKeysTest : public CursorFixture {};

TEST_F(CursorKeysTest, AHeldKeyStepsAtOnceAfterOneSecondThenEveryFiftyMilliseconds) {
    press(MenuButton::EndCursor);
    ASSERT_EQ(state().T2, 240);
    ui().cmdRight.mouseDown(form::MouseButton::Left, 0, 0);
    EXPECT_EQ(state().T2, 241);
    loop.runFor(990);
    EXPECT_EQ(state().T2, 241);
    loop.runFor(130);  // 1000, 1050, 1100
    ui().cmdRight.mouseUp(form::MouseButton::Left, 0, 0);
    loop.runFor(500);
    EXPECT_EQ(state().T2, 244);
    EXPECT_EQ(lineX(ui().Line2), 244);
    EXPECT_EQ(ui().lbldefault.caption(), std::to_string(244 - 11));
}

TEST_F(CursorKeysTest, TheRightMouseButtonKeepsMovingAfterTheReleaseUntilTheStopKey) {
    press(MenuButton::StartCursor);
    ui().cmdLeft.mouseDown(form::MouseButton::Right, 0, 0);
    ui().cmdLeft.mouseUp(form::MouseButton::Right, 0, 0);
    // The start cursor is at its left limit: the first step already stops.
    EXPECT_FALSE(ui().cmdStopLineMove.enabled());
    EXPECT_TRUE(keysIdle());
    EXPECT_EQ(state().T1, 11);

    press(MenuButton::EndCursor);
    ui().cmdLeft.mouseDown(form::MouseButton::Right, 0, 0);
    ui().cmdLeft.mouseUp(form::MouseButton::Right, 0, 0);
    EXPECT_TRUE(ui().cmdStopLineMove.enabled());
    loop.runFor(1060);
    EXPECT_EQ(state().T2, 237);
    ui().cmdStopLineMove.click();
    loop.runFor(1000);
    EXPECT_EQ(state().T2, 237);
    EXPECT_TRUE(keysIdle());
    EXPECT_FALSE(ui().cmdStopLineMove.enabled());
}

TEST_F(CursorKeysTest, EachCursorStopsAtItsLimits) {
    press(MenuButton::StartCursor);
    // Right: never past the end cursor.
    ASSERT_TRUE(latch(ui().cmdRight, 30'000));
    EXPECT_EQ(state().T1, 240);
    EXPECT_TRUE(keysIdle());
    // Left: stops one step before the left limit, 10 units from the edge.
    ASSERT_TRUE(latch(ui().cmdLeft, 30'000));
    EXPECT_EQ(state().T1, 11);
    EXPECT_FLOAT_EQ(state().CursorMinX, 10);

    press(MenuButton::EndCursor);
    // Left: never past the start cursor.
    ASSERT_TRUE(latch(ui().cmdLeft, 30'000));
    EXPECT_EQ(state().T2, 11);
    // Right: the held move ends once the cursor is past 98 % of the range,
    // after that step has still been made.
    ASSERT_TRUE(latch(ui().cmdRight, 30'000));
    EXPECT_EQ(state().T2, 315);
    // A single press near the edge still steps, up to one unit inside the edge.
    for (int i = 0; i < 10; ++i) tap(ui().cmdRight);
    EXPECT_EQ(state().T2, 319);
    EXPECT_EQ(state().EndCursorOn, FlagTrue);
}

TEST_F(CursorKeysTest, TheHeldEndCursorStopsNearTheScreensEdgeNotNearTheRangeInMetres) {
    // Range 1000 m at 6.25 ns a sample: 2000 samples across, a step of 6.
    state().LScope = 1000;
    useWidth(2000);
    press(MenuButton::EndCursor);
    ASSERT_EQ(state().Xmove, 6);
    struct Case {
        std::int32_t from, stopsAt;
    };
    // 0.98 x 2000 = 1960. From 1954 a step lands on 1960, which is not past
    // it: one more step, then the stop with its last step. From 1955 the
    // first step passes it.
    for (const Case c : {Case{1954, 1972}, Case{1955, 1967}}) {
        app->cursors().PlaceEndCursor(c.from);
        ASSERT_TRUE(latch(ui().cmdRight, 30'000)) << "from " << c.from;
        EXPECT_EQ(state().T2, c.stopsAt) << "from " << c.from;
        EXPECT_TRUE(keysIdle());
    }
}

TEST_F(CursorKeysTest, TheEndCursorNeverReachesTheLeftEdge) {
    // The zoom step gives the start cursor the arrow keys, which have no limits.
    press(MenuButton::StartCursor);
    press(MenuButton::StartCursor);
    for (int i = 0; i < 10; ++i) ui().picmain.keyDown(form::keys::Left);
    ASSERT_EQ(state().T1, 1);
    press(MenuButton::EndCursor);
    ui().cmdLeft.mouseDown(form::MouseButton::Right, 0, 0);
    ui().cmdLeft.mouseUp(form::MouseButton::Right, 0, 0);
    loop.runFor(20'000);
    // At 2 a step would reach x = 1: nothing moves, but the move goes on.
    EXPECT_EQ(state().T2, 2);
    EXPECT_TRUE(ui().cmdStopLineMove.enabled());
    ui().cmdStopLineMove.click();
}

TEST_F(CursorKeysTest, AStepAlwaysMovesTheCursorByItsStep) {
    useWidth(20'000);  // 50 samples a step
    press(MenuButton::EndCursor);
    ASSERT_EQ(state().Xmove, 51);
    const std::int32_t before = state().T2;
    tap(ui().cmdLeft);
    EXPECT_EQ(state().T2, before - 51);
    EXPECT_EQ(state().Line2Old, state().T2);
    tap(ui().cmdRight);
    EXPECT_EQ(state().T2, before);
}

TEST_F(CursorKeysTest, ArrowKeysMoveTheActiveCursorWithoutLimits) {
    press(MenuButton::EndCursor);
    press(MenuButton::EndCursor);  // zoom: the end cursor is active, step 1
    for (int i = 0; i < 3; ++i) ui().picmain.keyDown(form::keys::Right);
    ui().picmain.keyDown(form::keys::Up);  // moves nothing
    EXPECT_EQ(state().T2, 243);
    state().MenuTime = 0;
    for (int i = 0; i < 300; ++i) ui().picmain.keyDown(form::keys::Left);
    EXPECT_EQ(state().T2, -57);                     // past the start cursor and the edge
    EXPECT_EQ(state().MenuTime, loop.timeOfDay());  // stamped by the keys just now
    EXPECT_EQ(state().MenuTick, loop.tickCount());
    EXPECT_EQ(state().T1, 11);
}

}  // namespace
}  // namespace korvan::app::testing
