// The side keys: each press goes to the steps registered for the menu pressed
// last, with the keys' own colours, activity stamp and press-and-hold repeat.

#include "panel/side_key_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"

namespace korvan::app::testing {
namespace {

using form::MouseButton;

// Fixture over a virtual event loop, instrument state and main screen. Members are built in
// declaration order, so the loop, state, screen and ui all exist before the router that takes
// references to them. The constructor calls connect before any test body, so the side keys are
// already bound.
class SideKeyRouterTest : public ::testing::Test {
  protected:
    SideKeyRouterTest() { router.connect(); }

    // Returns an Operation that logs "what@ms" against the virtual clock, so a test checks both
    // which step ran and when it ran. A hold of the left key, for example, gives "left@0" on the
    // press and "left@1000" on its first repeat.
    Operation record(std::string what) {
        return [this, what] { steps.push_back(what + "@" + std::to_string(loop.nowMs())); };
    }
    // Sets only WorkSelect to the menu's index, without clicking the menu button. The router reads
    // this field to find the steps of the menu pressed last.
    void select(MenuButton menu) { state.WorkSelect = static_cast<std::int16_t>(indexOf(menu)); }

    form::VirtualEventLoop loop;
    Instrument state;
    MainScreen screen{loop};
    MainControls& ui = screen.ui();
    SideKeyRouter router{state, ui, loop};
    std::vector<std::string> steps;
};

// Nothing here runs the loop, so every step is stamped @0. A key with no step for the selected
// menu, or a menu with no route at all, adds nothing to the log.
TEST_F(SideKeyRouterTest, EachKeyGoesToTheStepsOfTheMenuPressedLast) {
    router.route(MenuButton::Gain, {.up = record("gain up"), .down = record("gain down")});
    router.route(MenuButton::Velocity, {.up = record("velocity up")});
    select(MenuButton::Gain);
    ui.cmdUp.click();
    ui.cmdDown.click();
    select(MenuButton::Velocity);
    ui.cmdUp.click();
    ui.cmdDown.click();  // velocity has no down step here: nothing
    select(MenuButton::WaveA);
    ui.cmdUp.click();  // no steps for this menu
    EXPECT_EQ(steps, (std::vector<std::string>{"gain up@0", "gain down@0", "velocity up@0"}));
}

TEST_F(SideKeyRouterTest, OnlyTheUpKeyStampsActivityAndBothShowTheirPress) {
    // Advances the clock 5 s, so a stamp taken now cannot be mistaken for the initial zero.
    loop.runFor(5000);
    ui.cmdDown.click();
    EXPECT_EQ(state.MenuTime, 0);
    ui.cmdUp.click();
    EXPECT_EQ(state.MenuTime, loop.timeOfDay());  // the moment of the press, 5 s in
    EXPECT_EQ(state.MenuTick, loop.tickCount());

    // The press colour follows the mouse: Red while down, Blue again once released.
    ui.cmdDown.mouseDown(MouseButton::Left, 0, 0);
    EXPECT_EQ(ui.cmdDown.backColor(), form::colors::Red);
    ui.cmdDown.mouseUp(MouseButton::Left, 0, 0);
    EXPECT_EQ(ui.cmdDown.backColor(), form::colors::Blue);
}

// The step runs at once on the press, again at 1000 ms, then every 50 ms: 1000, 1050 and 1100.
// Release comes at 1120, so no step falls at 1150. The further 500 ms shows the repeat ended with
// the release. A left-button hold does not enable the stop key.
TEST_F(SideKeyRouterTest, AHeldKeyStepsAtOnceAfterOneSecondThenEveryFiftyMilliseconds) {
    router.route(MenuButton::StartCursor, {.left = record("left")});
    select(MenuButton::StartCursor);
    ui.cmdLeft.mouseDown(MouseButton::Left, 0, 0);
    EXPECT_EQ(ui.cmdLeft.backColor(), form::colors::Red);
    EXPECT_FALSE(ui.cmdStopLineMove.enabled());
    loop.runFor(1120);
    ui.cmdLeft.mouseUp(MouseButton::Left, 0, 0);
    loop.runFor(500);
    EXPECT_EQ(steps, (std::vector<std::string>{"left@0", "left@1000", "left@1050", "left@1100"}));
    EXPECT_EQ(ui.cmdLeft.backColor(), form::colors::Blue);
}

// A right-button press enables the stop key, and the repeat goes on after release. In 1060 ms it
// steps at 0, 1000 and 1050, three in all. Clicking the stop key ends it, restores Blue and
// disables the stop key again.
TEST_F(SideKeyRouterTest, TheRightMouseButtonLatchesTheMoveUntilTheStopKey) {
    router.route(MenuButton::EndCursor, {.right = record("right")});
    select(MenuButton::EndCursor);
    ui.cmdRight.mouseDown(MouseButton::Right, 0, 0);
    EXPECT_TRUE(ui.cmdStopLineMove.enabled());
    ui.cmdRight.mouseUp(MouseButton::Right, 0, 0);  // released, still moving
    loop.runFor(1060);
    EXPECT_EQ(steps.size(), 3u);
    ui.cmdStopLineMove.click();
    loop.runFor(1000);
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(ui.cmdRight.backColor(), form::colors::Blue);
    EXPECT_FALSE(ui.cmdStopLineMove.enabled());
}

// StopMove called from inside the step itself ends the repeat. The second call stops it, so 3000
// ms of holding yields only two steps.
TEST_F(SideKeyRouterTest, AStepThatReachesItsLimitEndsTheRepeat) {
    int left = 0;
    router.route(MenuButton::StartCursor, {.left = [&] {
                     if (++left == 2) router.StopMove();
                 }});
    select(MenuButton::StartCursor);
    ui.cmdLeft.mouseDown(MouseButton::Right, 0, 0);
    loop.runFor(3000);
    EXPECT_EQ(left, 2);
}

// The repeat looks up the selected menu on each tick. The menu changes at 500 ms, so the ticks at
// 1000 and 1050 run the EndCursor step; runFor(550) ends exactly at 1050.
TEST_F(SideKeyRouterTest, TheRepeatFollowsAMenuChangeWhileHeld) {
    router.route(MenuButton::StartCursor, {.right = record("start")});
    router.route(MenuButton::EndCursor, {.right = record("end")});
    select(MenuButton::StartCursor);
    ui.cmdRight.mouseDown(MouseButton::Right, 0, 0);
    loop.runFor(500);
    select(MenuButton::EndCursor);
    loop.runFor(550);
    router.StopMove();
    EXPECT_EQ(steps, (std::vector<std::string>{"start@0", "end@1000", "end@1050"}));
}

// Once connect has run, assigning another onClick to a routed key throws std::logic_error. Routing
// the same menu twice throws as well, even though an empty set of steps is accepted the first
// time.
TEST(SideKeyWiring, ASecondOwnerOfAKeyOrAMenuFailsLoudly) {
    form::VirtualEventLoop loop;
    Instrument state;
    MainScreen screen{loop};
    SideKeyRouter router{state, screen.ui(), loop};
    router.connect();
    EXPECT_THROW(
        screen.ui().cmdUp.onClick = [] {}, std::logic_error);
    router.route(MenuButton::Gain, {});
    EXPECT_THROW(router.route(MenuButton::Gain, {}), std::logic_error);
}

}  // namespace
}  // namespace korvan::app::testing
