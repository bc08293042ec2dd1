// The command menu's dispatcher: the prologue every press runs, the menu
// states and side keys each button offers, the sub-mode counters, the gain
// floor and the range value's click.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu_fixture.h"
#include "panel/gain_floor.h"

namespace korvan::app::testing {
namespace {

// Yellow is what a press leaves on every button but the pressed one, and red is the pressed one's
// colour. Blue is the marker set on button 8 before a press, and also the colour a press leaves on
// cmdLeft and cmdRight.
constexpr form::Color Yellow{0xFFFF00};
constexpr form::Color Red{0xFF0000};
constexpr form::Color Blue{0x0000FF};

using CommandMenuTest = MenuFixture;

// ---- Prologue ----------------------------------------------------------------

TEST_F(CommandMenuTest, EveryPressTurnsTheButtonsYellowAndThePressedOneRedButNotTheIndicator) {
    // No press sets this colour, so finding it on button 15 afterwards proves the press left the
    // indicator alone.
    constexpr form::Color IndicatorMark{0x123456};
    for (int index = 0; index < MenuButtonCount; ++index) {
        SCOPED_TRACE("button " + std::to_string(index));
        // Every button starts green, so yellow or red afterwards can only come from the press.
        for (int i = 0; i < MenuButtonCount; ++i) button(i).setBackColor(form::Color{0x00FF00});
        button(15).setBackColor(IndicatorMark);

        press(index);

        for (int i = 0; i < MenuButtonCount; ++i) {
            // Button 15 is the indicator: the prologue does not colour it.
            if (i == 15) continue;
            EXPECT_EQ(button(i).backColor(), i == index ? Red : Yellow) << "button " << i;
        }
        // Only the actions of the method and capture buttons touch the indicator.
        const form::Color indicator = index == 0   ? form::Color{0xC0FFFF}
                                      : index == 5 ? Red
                                                   : IndicatorMark;
        // Button 0 (method) paints the indicator 0xC0FFFF and button 5 (capture) paints it red.
        // Every other button leaves the mark in place.
        EXPECT_EQ(button(15).backColor(), indicator);
    }
}

// Two snapshots of the same state are taken: one from inside the re-arm hook and one from inside
// button 8's action. Before the re-arm, the fault timer's tag is "OK", MenuTime holds the time of
// day, the preview is hidden and the stop-line key is disabled. The colours and WorkSelect change
// only after the re-arm, and the action sees them.
TEST_F(CommandMenuTest, PrologueReArmsAfterStampingAndBeforeColouringAndTheActionSeesItAll) {
    // Moves the fake clock, so the stamped MenuTime can be matched against the loop's time of day.
    loop.runFor(1234);
    button(8).setBackColor(Blue);
    screen("picPreview").setVisible(true);
    screen("cmdStopLineMove").setEnabled(true);
    // "stop" must have become "OK" by the time the re-arm runs.
    screen.timer("TimerFault").setTag("stop");
    struct Seen {
        std::string faultTag;
        double menuTime;
        bool previewVisible, stopEnabled;
        form::Color pressedColour;
        std::int16_t workSelect;
    };
    std::vector<Seen> atRearm, atAction;
    auto look = [this](std::vector<Seen>& into) {
        into.push_back({screen.timer("TimerFault").tag(), state.MenuTime,
                        screen("picPreview").visible(), screen("cmdStopLineMove").enabled(),
                        button(8).backColor(), state.WorkSelect});
    };
    // The hooks are replaced with lambdas that only record what they see. The press then runs the
    // real prologue around them.
    menu.acquisition().RearmTrigger = [&] { look(atRearm); };
    menu.later().SaveWave = [&] { look(atAction); };

    press(8);

    // Exactly one re-arm per press.
    ASSERT_EQ(atRearm.size(), 1u);
    EXPECT_EQ(atRearm[0].faultTag, "OK");
    EXPECT_DOUBLE_EQ(atRearm[0].menuTime, loop.timeOfDay());
    EXPECT_FALSE(atRearm[0].previewVisible);
    EXPECT_FALSE(atRearm[0].stopEnabled);
    EXPECT_EQ(atRearm[0].pressedColour, Blue) << "colours come after the re-arm";
    // Still 0, the fixture's value, because WorkSelect is written only after the re-arm.
    EXPECT_EQ(atRearm[0].workSelect, 0) << "WorkSelect comes after the re-arm";
    ASSERT_EQ(atAction.size(), 1u);
    EXPECT_EQ(atAction[0].pressedColour, Red);
    EXPECT_EQ(atAction[0].workSelect, 8);
    EXPECT_EQ(screen("cmdLeft").backColor(), Blue);
    EXPECT_EQ(screen("cmdRight").backColor(), Blue);
}

// Only the method button (0) and the browser button (13) put the fault label back to its "find
// fault point" text. Buttons 4 and 16 leave "短路" as it was.
TEST_F(CommandMenuTest, FaultLabelIsResetByTheMethodAndBrowserButtonsOnly) {
    for (int index : {0, 4, 13, 16}) {
        screen("lblFaultType").setCaption("短路");
        press(index);
        const bool reset = index == 0 || index == 13;
        EXPECT_EQ(screen("lblFaultType").caption(), reset ? "找故障点" : "短路")
            << "button " << index;
    }
    // After the language switch, the same reset uses the English caption.
    useEnglish();
    press(13);
    EXPECT_EQ(screen("lblFaultType").caption(), "Find FaultDot");
}

// What the prologue resets, by button: the vertical-move mode, the terminate
// count and the cursor cycles with their captions, lines and zoom window.
struct ResetCase {
    // The button pressed.
    int index;
    // VertMode expected after the press, starting from 1.
    std::int16_t vertMode;
    // TrigModePresses expected after the press, starting from 3.
    std::int16_t trigModePresses;
    // Whether the cursor cycles are reset to step 3, with the zoom captions restored and the lines
    // and zoom hidden.
    bool cursorsReset;
};

// Every case starts from the same non-reset state. Buttons 0 to 14 zero the terminate count, while
// buttons 15 to 21 keep it, so 3 stays 3, except button 15, which counts its own press: 3 becomes
// 4. Only buttons 7 and 15 to 21 keep VertMode at 1. Buttons 10, 11 and 15 to 21 leave the cursors
// as they were.
TEST_F(CommandMenuTest, PrologueResetsTheSubModesByButton) {
    const ResetCase cases[] = {
        {0, 0, 0, true},
        {1, 0, 0, true},
        {2, 0, 0, true},
        {3, 0, 0, true},
        {4, 0, 0, true},
        {5, 0, 0, true},
        {6, 0, 0, true},
        // Button 7 keeps (and sets) the vertical move.
        {7, 1, 0, true},
        {8, 0, 0, true},
        {9, 0, 0, true},
        {10, 0, 0, false},
        {11, 0, 0, false},
        {12, 0, 0, true},
        {13, 0, 0, true},
        {14, 0, 0, true},
        {15, 1, 4, false},
        {16, 1, 3, false},
        {17, 1, 3, false},
        {18, 1, 3, false},
        {19, 1, 3, false},
        {20, 1, 3, false},
        {21, 1, 3, false},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.index));
        state.VertMode = 1;
        state.TrigModePresses = 3;
        state.StartCursorStep = 1;
        state.EndCursorStep = 2;
        // The cursors are marked as shown, so a reset has something to clear.
        state.CursorsShown = FlagTrue;
        button(10).setCaption("起始放大");
        button(11).setCaption("终止放大");
        for (const char* name : {"Line1", "Line2", "picZoom"}) screen(name).setVisible(true);

        press(c.index);

        EXPECT_EQ(state.VertMode, c.vertMode);
        EXPECT_EQ(state.TrigModePresses, c.trigModePresses);
        // A reset puts both cursor cycles at step 3. Without a reset they stay at 1 and 2.
        EXPECT_EQ(state.StartCursorStep, c.cursorsReset ? 3 : 1);
        EXPECT_EQ(state.EndCursorStep, c.cursorsReset ? 3 : 2);
        EXPECT_EQ(state.CursorsShown, c.cursorsReset ? FlagFalse : FlagTrue);
        EXPECT_EQ(button(10).caption(), c.cursorsReset ? "起始光标" : "起始放大");
        EXPECT_EQ(button(11).caption(), c.cursorsReset ? "终止光标" : "终止放大");
        EXPECT_EQ(screen("picZoom").visible(), !c.cursorsReset);
        EXPECT_EQ(screen("Line1").visible(), !c.cursorsReset);
        // Every press, whatever else it does, records its index in WorkSelect.
        EXPECT_EQ(state.WorkSelect, c.index);
    }
}

// Button 9 is hidden and only clicked from code. It runs the prologue alone: one re-arm, and
// WorkSelect set to 9. It does not clear WaitingTrig, hide the side keys or apply the gain floor,
// which shows that clearing WaitingTrig is done by the actions, not the prologue.
TEST_F(CommandMenuTest, HiddenButtonNinePressedFromCodeRunsThePrologueOnly) {
    state.WaitingTrig = true;
    state.Gain = 1;
    screen("cmdUp").setVisible(true);
    button(9).click();
    EXPECT_EQ(calls, std::vector<std::string>{"RearmTrigger"});
    EXPECT_EQ(state.WorkSelect, 9);
    EXPECT_TRUE(state.WaitingTrig);
    EXPECT_TRUE(screen("cmdUp").visible());
    EXPECT_EQ(state.Gain, 1);
}

// Each of these buttons hands its work to a hook of a later subsystem. The log shows the re-arm
// first, then exactly that hook.
TEST_F(CommandMenuTest, ButtonsOfLaterSubsystemsRunTheirActionAfterThePrologue) {
    const std::pair<int, const char*> cases[] = {
        {1, "DisplayRange"}, {8, "SaveWave"},     {10, "StartCursor"},
        {11, "EndCursor"},   {12, "ShutDown"},    {13, "OpenWaveBrowser"},
        {14, "ExportFiles"}, {19, "BrowserBack"}, {20, "ConfirmWaveBrowser"},
        {21, "DeleteFile"},
    };
    // The log is cleared per entry, so each expectation covers one press only.
    for (const auto& [index, action] : cases) {
        calls.clear();
        press(index);
        EXPECT_EQ(calls, (std::vector<std::string>{"RearmTrigger", action})) << "button " << index;
    }
}

// With every later hook left empty, these presses stop after the re-arm and call nothing else.
TEST_F(CommandMenuTest, UnboundActionsLeaveThePressAtItsPrologue) {
    menu.later() = LaterActions{};
    for (int index : {1, 8, 10, 11, 12, 13, 14, 17, 19, 20, 21}) {
        calls.clear();
        press(index);
        EXPECT_EQ(calls, std::vector<std::string>{"RearmTrigger"}) << "button " << index;
    }
}

// ---- Side keys and button 16 ---------------------------------------------------

struct SideKeyCase {
    // Method selected before the press.
    int method;
    // Button pressed.
    int index;
    // Visibility of cmdUp, cmdDown, cmdLeft, cmdRight, cmdStopLineMove, cmdRun.
    std::array<bool, 6> keys;
};

// The four key sets: up/down for value buttons; left/right plus the stop-line key for the cursors;
// none; and the run key alone. The same button can offer different sets by method. For example,
// capture (5) shows only cmdRun in method 2 and no keys in methods 1 and 3.
TEST_F(CommandMenuTest, EachButtonOffersItsSideKeys) {
    constexpr std::array<bool, 6> UpDown{true, true, false, false, false, false};
    constexpr std::array<bool, 6> LeftRight{false, false, true, true, true, false};
    constexpr std::array<bool, 6> None{};
    constexpr std::array<bool, 6> RunOnly{false, false, false, false, false, true};
    const SideKeyCase cases[] = {
        {1, 0, None},   {1, 2, UpDown},    {2, 2, UpDown}, {3, 2, None},
        {1, 3, UpDown}, {3, 3, UpDown},    {1, 4, UpDown}, {3, 4, UpDown},
        {1, 5, None},   {2, 5, RunOnly},   {3, 5, None},   {1, 6, None},
        {2, 6, None},   {3, 6, LeftRight}, {1, 7, UpDown}, {3, 7, UpDown},
    };
    const char* names[] = {"cmdUp", "cmdDown", "cmdLeft", "cmdRight", "cmdStopLineMove", "cmdRun"};
    // Every case runs with the port opened.
    openPort();
    for (const SideKeyCase& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " button " + std::to_string(c.index));
        selectMethod(c.method);
        // Every side key is shown before the press, so any hidden key was hidden by the press.
        for (const char* name : names) screen(name).setVisible(true);
        press(c.index);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(screen(names[k]).visible(), c.keys[k]) << names[k];
    }
}

// Button 2 opens frmDelay only in method 3. There it also clears WaitingTrig. In the default
// method, nothing opens.
TEST_F(CommandMenuTest, PulseWidthButtonOpensTheDelayDialogOnlyInThePulseCurrentMethod) {
    press(2);
    EXPECT_EQ(count("frmDelay"), 0);
    selectMethod(3);
    state.WaitingTrig = true;
    press(2);
    EXPECT_EQ(count("frmDelay"), 1);
    EXPECT_FALSE(state.WaitingTrig);
}

// Method selected, button pressed, and the visibility of button 16 before and after the press.
struct Button16Case {
    int method;
    int index;
    bool before;
    bool after;
};

// Most buttons hide button 16. Capture (5) shows it in method 1 but hides it in methods 2 and 3.
// Button 8 leaves it hidden, and button 15 leaves it shown.
TEST_F(CommandMenuTest, ButtonSixteenIsHiddenWhereverItsPlaceIsNeeded) {
    const Button16Case cases[] = {
        {1, 2, true, false},  {1, 3, true, false},  {1, 4, true, false},  {1, 7, true, false},
        {1, 10, true, false}, {1, 11, true, false}, {1, 5, false, true},  {2, 5, true, false},
        {3, 5, true, false},  {3, 6, true, false},  {1, 8, false, false}, {1, 15, true, true},
    };
    openPort();
    for (const Button16Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " button " + std::to_string(c.index));
        selectMethod(c.method);
        button(16).setVisible(c.before);
        press(c.index);
        EXPECT_EQ(button(16).visible(), c.after);
    }
}

// ---- Velocity submenu -------------------------------------------------------------

TEST_F(CommandMenuTest, VelocityButtonOpensTheSubmenuAndBackRestoresTheMainMenu) {
    // In methods 1 and 2, button 3 replaces the main menu with the velocity submenu: 17, 18, 3 and
    // 15 only. It clears WaitingTrig, shows the cursors and recalculates the distance. Button 17
    // opens VelocitySet and button 18 goes back; both refresh the label from Velocity.
    for (int method : {1, 2}) {
        SCOPED_TRACE("method " + std::to_string(method));
        selectMethod(method);
        state.Velocity = 163.5;
        state.WaitingTrig = true;
        press(3);
        EXPECT_EQ(screen("lblwavespeed").caption(), "163.5");
        EXPECT_TRUE(button(17).visible());
        EXPECT_TRUE(button(18).visible());
        EXPECT_TRUE(button(3).visible());
        EXPECT_TRUE(button(15).visible());
        for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16})
            EXPECT_FALSE(button(i).visible()) << i;
        EXPECT_FALSE(state.WaitingTrig);
        EXPECT_EQ(calls, (std::vector<std::string>{"RearmTrigger", "ShowCursors", "RestoreCursors",
                                                   "Calculate"}));

        // Velocity is changed before the press, so the label proves it was re-read.
        state.Velocity = 170;
        press(17);
        EXPECT_EQ(count("VelocitySet"), 1);
        EXPECT_EQ(screen("lblwavespeed").caption(), "170");

        state.Velocity = 171;
        press(18);
        EXPECT_EQ(screen("lblwavespeed").caption(), "171");
        EXPECT_FALSE(button(17).visible());
        EXPECT_FALSE(button(18).visible());
        // Back restores every main button and hides the up/down keys again.
        for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16})
            EXPECT_TRUE(button(i).visible()) << i;
        EXPECT_FALSE(screen("cmdUp").visible());
        EXPECT_FALSE(screen("cmdDown").visible());
    }
}

// In method 3, button 3 stays in the main menu, shows the up/down keys and still shows the cursors
// and calculates. Buttons 17 and 18 then do nothing.
TEST_F(CommandMenuTest, InThePulseCurrentMethodTheVelocityButtonsStayInTheMainMenu) {
    selectMethod(3);
    press(3);
    EXPECT_FALSE(button(17).visible());
    EXPECT_TRUE(button(0).visible());
    EXPECT_TRUE(screen("cmdUp").visible());
    EXPECT_EQ(count("ShowCursors"), 1);
    EXPECT_EQ(count("Calculate"), 1);

    // Marker values that a working submenu would have changed.
    screen("cmdUp").setVisible(true);
    screen("lblwavespeed").setCaption("x");
    press(17);
    press(18);
    EXPECT_EQ(count("VelocitySet"), 0);
    EXPECT_EQ(screen("lblwavespeed").caption(), "x");
    EXPECT_TRUE(screen("cmdUp").visible());
}

TEST(VelocityText, IsTheShortestPlainDecimal) {
    EXPECT_EQ(velocityText(160), "160");
    EXPECT_EQ(velocityText(163.5), "163.5");
    EXPECT_EQ(velocityText(99.25), "99.25");
    EXPECT_EQ(velocityText(300), "300");
}

// ---- Gain and vertical move ---------------------------------------------------------

TEST_F(CommandMenuTest, GainButtonReleasesWaveBAndItsOffset) {
    // The gain button zeroes WaveB's offset, marks WaveB not shown and stops the trigger wait.
    state.WaveBOffset = 8;
    state.WaveBShown = FlagTrue;
    state.WaitingTrig = true;
    press(4);
    EXPECT_EQ(state.WaveBOffset, 0);
    EXPECT_EQ(state.WaveBShown, FlagFalse);
    EXPECT_FALSE(state.WaitingTrig);
}

// Outside method 2, button 7 turns on the vertical move. It sets its caption in the current
// language and leaves the output cable's length at 0.
TEST_F(CommandMenuTest, ButtonSevenMovesTheSecondTraceOutsideTheStableArcMethod) {
    useEnglish();
    button(7).setCaption("whatever");
    state.WaitingTrig = true;
    press(7);
    EXPECT_EQ(state.VertMode, 1);
    EXPECT_FALSE(state.WaitingTrig);
    EXPECT_EQ(button(7).caption(), "Wave Vertical Move");
    EXPECT_EQ(state.OutCableLen, 0);
}

// In method 2, button 7 steps the cable length from 5 to 30. It takes the 30 m coefficient 31.5,
// which rounds half to even to 32, shows the cable label and stores "30" in the settings file.
// VertMode stays 0.
TEST_F(CommandMenuTest, InTheStableArcMethodButtonSevenStepsTheOutputCable) {
    state.OutCable5Coef = 10.5f;
    state.OutCable30Coef = 31.5f;
    state.OutCable50Coef = 52.4f;
    selectMethod(2);
    state.VertMode = 0;
    state.OutCableLen = 5;
    press(7);
    EXPECT_EQ(state.OutCableLen, 30);
    EXPECT_EQ(state.OutCableCoef, 32);
    EXPECT_EQ(state.VertMode, 0);
    EXPECT_TRUE(screen("lblCableOutLength").visible());
    EXPECT_EQ(ini.read("系统设置", "输出电缆长度"), "30");
    EXPECT_FALSE(screen("cmdUp").visible());
}

// While button 7 is the output-cable button, every press first sets the
// correction of the cable in use (halves to even); an unknown length becomes 5.
TEST_F(CommandMenuTest, PrologueAppliesTheOutputCableCorrectionWhileButtonSevenIsTheCableButton) {
    // Each coefficient sits on a half, so the case table pins the rounding: 10.5 gives 10, 31.5
    // gives 32 and -2.5 gives -2.
    state.OutCable5Coef = 10.5f;
    state.OutCable30Coef = 31.5f;
    state.OutCable50Coef = -2.5f;
    const struct {
        const char* caption;
        std::int16_t length;
        std::int16_t lengthAfter;
        std::int16_t coefficient;
    } cases[] = {
        {"输出电缆长度", 30, 30, 32}, {"输出电缆长度", 50, 50, -2},
        {"输出电缆长度", 7, 5, 10},   {"The length of output cable", 0, 5, 10},
        {"波形垂直调节", 30, 30, 99}, {"输出电缆", 30, 30, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + std::to_string(c.length));
        button(7).setCaption(c.caption);
        state.OutCableLen = c.length;
        // 99 survives only when the caption is not one of the exact cable-button captions.
        state.OutCableCoef = 99;
        // Any button's prologue applies the correction; the gain button is used here.
        press(4);
        EXPECT_EQ(state.OutCableLen, c.lengthAfter);
        EXPECT_EQ(state.OutCableCoef, c.coefficient);
    }
}

// ---- Trigger-mode count --------------------------------------------------------------

TEST_F(CommandMenuTest, OnlyFivePressesOfTheIndicatorInARowOpenTheTerminatePrompt) {
    // Four indicator presses, then the gain button, zeroes the row, so the next indicator press
    // counts 1 and nothing opens.
    for (int i = 0; i < 4; ++i) press(15);
    press(4);
    press(15);
    EXPECT_EQ(state.TrigModePresses, 1);
    EXPECT_EQ(count("TerminatePrompt"), 0);

    // Buttons 16..21 between the presses do not break the row.
    for (int i = 0; i < 3; ++i) press(15);
    // Buttons 16 and 18 keep the count at 4, so the next indicator press is the fifth.
    press(16);
    press(18);
    EXPECT_EQ(count("TerminatePrompt"), 0);
    press(15);
    EXPECT_EQ(state.TrigModePresses, 5);
    EXPECT_EQ(count("TerminatePrompt"), 1);
    // Once the count reaches five, each further indicator press opens the prompt again.
    press(15);
    EXPECT_EQ(count("TerminatePrompt"), 2);
}

// ---- Gain floor and the range value ------------------------------------------------------

TEST(GainFloor, RaisesTheGainForShortRangesOnly) {
    // The floor is 3 for RangeIndex 1, 2 for RangeIndex 2 and 3, and none from 4 up. A gain at or
    // above the floor is kept. For example, range 1 with gain 0 becomes 3, and range 1 with gain 4
    // stays 4.
    const struct {
        std::int16_t rangeIndex, gain, expected;
    } cases[] = {
        {1, 1, 3}, {1, 0, 3}, {1, 3, 3}, {1, 4, 4}, {2, 1, 2}, {3, 1, 2},
        {3, 2, 2}, {3, 0, 2}, {3, 3, 3}, {4, 1, 1}, {4, 0, 0}, {8, 1, 1},
    };
    for (const auto& c : cases) {
        // A fresh Instrument per case, so no gain carries over.
        Instrument state;
        state.RangeIndex = c.rangeIndex;
        state.Gain = c.gain;
        GainFloor(state);
        EXPECT_EQ(state.Gain, c.expected) << "RangeIndex " << c.rangeIndex << " Gain " << c.gain;
    }
}

// Clicking the range value is not a menu press, so no re-arm is logged. Methods 1 and 2 apply the
// floor first: range 1 with gain 1 sends 3. Method 3 sends 1 unchanged. Then the length dialog
// opens.
TEST_F(CommandMenuTest, RangeValueAppliesTheFloorOutsideThePulseCurrentMethodThenOpensTheDialog) {
    for (int method : {1, 2, 3}) {
        selectMethod(method);
        state.RangeIndex = 1;
        state.Gain = 1;
        gainsApplied.clear();
        screen("lblcablelength").click();
        const std::int16_t expected = method == 3 ? 1 : 3;
        EXPECT_EQ(gainsApplied, std::vector<std::int16_t>{expected}) << "method " << method;
        EXPECT_EQ(calls, (std::vector<std::string>{"ApplyGain", "DialogLength"}));
    }
}

}  // namespace
}  // namespace korvan::app::testing
