// The method cycle, the single capture of wave A with its command to the panel
// controller, the reference wave B and X-axis overlay, and L1-L2.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "menu_fixture.h"

namespace korvan::app::testing {
namespace {

// The test paints button 15 with this colour first, so a reset back to Idle is visible. This is
// also the colour a capture leaves on button 15.
constexpr form::Color Red{0xFF0000};
constexpr form::Color Idle{0xC0FFFF};

using MethodButtonsTest = MenuFixture;

// Sets wave[i] = start + i, so each value shows its position. For example, start 10 gives
// wave[500] = 510.
void fillRamp(Instrument::Wave& wave, std::int32_t start) {
    std::iota(wave.begin(), wave.end(), start);
}

// ---- Button 0: the method cycle -------------------------------------------------

struct MethodCase {
    bool english;
    // This counts presses of button 0 starting from method 1. The cycle runs 1 → 2 → 3 → 1.
    int presses;
    std::int16_t method;
    const char* button2;
    const char* button6;
    const char* button7;
    const char* methodLabel;
    // The expected visibility of lblCableOutLength. pulseLine covers both lblPulseWidth and its
    // title, lblwavespeedname(2).
    bool cableLabel;
    bool pulseLine;
    bool button16;
    const char* indicator;
};

// The English cases come last because useEnglish changes captions that nothing in the loop resets,
// so it stays in effect for the cases after it. Each case restarts from method 1 at step 0.
TEST_F(MethodButtonsTest, EachMethodSetsItsCaptionsAndLabelsInTheDisplayLanguage) {
    const MethodCase cases[] = {
        {false, 1, 2, "脉冲宽度", "波形B", "输出电缆长度", "稳定电弧法", true, true, false,
         "正常触发"},
        {false, 2, 3, "采样延时", "X轴法", "波形垂直调节", "脉冲电流法", false, false, false,
         "正常触发"},
        {false, 3, 1, "脉冲宽度", "波形B", "波形垂直调节", "低压脉冲法", false, true, true,
         "正常触发"},
        {true, 1, 2, "Pulse Width", "Wave B", "The length of output cable", "TIM", true, true,
         false, "Trig"},
        {true, 2, 3, "Trig Delay", "X Axis", "Wave Vertical Move", "ICM", false, false, false,
         "Trig"},
        {true, 3, 1, "Pulse Width", "Wave B", "Wave Vertical Move", "TDR", false, true, true,
         "Trig"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE((c.english ? "English, " : "Chinese, ") + std::to_string(c.presses) +
                     " presses");
        state.MethodStep = 0;
        state.Method = 1;
        if (c.english) useEnglish();
        button(15).setBackColor(Red);
        for (int i = 0; i < c.presses; ++i) press(0);

        EXPECT_EQ(state.Method, c.method);
        // MethodStep always trails Method by one in these cases, for example method 3 at step 2.
        EXPECT_EQ(state.MethodStep, c.method - 1);
        EXPECT_EQ(button(2).caption(), c.button2);
        EXPECT_EQ(button(6).caption(), c.button6);
        EXPECT_EQ(button(7).caption(), c.button7);
        EXPECT_EQ(screen("lblMethod").caption(), c.methodLabel);
        EXPECT_EQ(screen("lblCableOutLength").visible(), c.cableLabel);
        EXPECT_EQ(screen("lblPulseWidth").visible(), c.pulseLine);
        EXPECT_EQ(screen("lblwavespeedname", 2).visible(), c.pulseLine);
        EXPECT_EQ(button(16).visible(), c.button16);
        EXPECT_EQ(button(15).caption(), c.indicator);
        EXPECT_EQ(button(15).backColor(), Idle);
        // The X-axis overlay flag is on only in method 3.
        EXPECT_EQ(state.OverlayOn, c.method == 3 ? FlagTrue : FlagFalse);
        if (c.pulseLine) {
            EXPECT_EQ(screen("lblwavespeedname", 2).caption(),
                      c.english ? "Pulse Width:" : "脉冲宽度:");
        }
    }
}

// Every value that a return to method 1 resets is first set to something else, so each check below
// proves a reset.
TEST_F(MethodButtonsTest,
       ThreePressesReturnToTheMethodWithDefaultVelocityClearedWaveAndReleasedWaveB) {
    state.Velocity = 180;
    state.WaveBShown = FlagTrue;
    state.WaveBStep = 1;
    state.WaveBOffset = 12;
    state.OverlayShift = 30;
    state.WaitingTrig = true;
    std::fill(state.WaveA.begin(), state.WaveA.end(), 7);
    for (int i = 0; i < 3; ++i) press(0);

    EXPECT_EQ(state.Method, 1);
    EXPECT_EQ(state.MethodStep, 0);
    EXPECT_DOUBLE_EQ(state.Velocity, 160);
    EXPECT_EQ(screen("lblwavespeed").caption(), "160");
    // Only the first 65536 samples are cleared. The wave holds at least one more, which must keep
    // its 7.
    EXPECT_TRUE(std::all_of(state.WaveA.begin(), state.WaveA.begin() + 65536,
                            [](int v) { return v == 0; }));
    EXPECT_EQ(state.WaveA[65536], 7) << "the last element is outside the cleared trace";
    EXPECT_EQ(state.WaveBShown, FlagFalse);
    EXPECT_EQ(state.WaveBStep, 2);
    EXPECT_EQ(state.WaveBOffset, 0);
    EXPECT_EQ(state.OverlayShift, 0);
    EXPECT_EQ(state.MoveStep, 1);
    EXPECT_FALSE(state.WaitingTrig);
    // Drawing and MethodChanged run once per press.
    EXPECT_EQ(count("Drawing"), 3);
    EXPECT_EQ(count("MethodChanged"), 3);
}

// The gain recorder stores state.Gain at the moment ApplyGain runs, so it shows what reached the
// board even when the method then changes Gain.
TEST_F(MethodButtonsTest, MethodSwitchAppliesTheGainOfEachMethod) {
    state.RangeIndex = 1;
    state.Gain = 1;
    press(0);  // stable arc: floor for the 50 ns range
    EXPECT_EQ(gainsApplied, std::vector<std::int16_t>{3});
    gainsApplied.clear();
    // Method 3 applies the gain still held at the time, 1, and then sets state.Gain to 0.
    press(0);  // pulse current: gain 1 reaches the board, then the method works at 0
    EXPECT_EQ(gainsApplied, std::vector<std::int16_t>{1});
    EXPECT_EQ(state.Gain, 0);
    gainsApplied.clear();
    state.RangeIndex = 4;
    press(0);  // low-voltage pulse at a long range: no floor
    EXPECT_EQ(gainsApplied, std::vector<std::int16_t>{0});
}

// Indexes 0 and 9 have no label, so the "keep" caption placed before the press must survive.
// selectMethod(1) brings the cycle back, so the next press lands in method 2 again.
TEST_F(MethodButtonsTest, PulseWidthLabelFollowsTheRangeIndexAndLeavesUnknownIndexes) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {1, "50ns"}, {2, "100ns"}, {3, "200ns"}, {4, "500ns"}, {5, "1us"},
        {6, "2us"},  {7, "5us"},   {8, "10us"},  {0, "keep"},  {9, "keep"},
    };
    for (const auto& [rangeIndex, label] : cases) {
        screen("lblPulseWidth").setCaption("keep");
        state.RangeIndex = rangeIndex;
        press(0);  // into the stable-arc method
        EXPECT_EQ(screen("lblPulseWidth").caption(), label) << "RangeIndex " << rangeIndex;
        selectMethod(1);
    }
}

// The 99 sentinel makes the test fail if MethodChanged never runs. The first press enters method 2
// and a segment is drawn. The second press enters method 3, which must clear that segment before
// MethodChanged sees the surface.
TEST_F(MethodButtonsTest, PulseCurrentSetUpClearsTheTraceAreaBeforeMethodChanged) {
    auto& picmain = screen.surface("picmain");
    picmain.setScale(0, 128, 320, -128);
    std::size_t segmentsAtMethodChanged = 99;
    menu.acquisition().MethodChanged = [&] { segmentsAtMethodChanged = picmain.segments().size(); };
    press(0);
    picmain.line(0, 0, 10, 10);
    press(0);
    EXPECT_EQ(segmentsAtMethodChanged, 0u);
}

// ---- Button 5: single capture --------------------------------------------------------

struct CaptureCase {
    std::int16_t method;
    bool english;
    // This is the third byte of the five-byte command frame that the press must write.
    std::uint8_t code;
    const char* indicator;
};

// CapturePass is replaced with a hook that also counts the writes at that moment. This proves the
// command is written before the pass starts. A fresh call log from selectMethod makes the expected
// order exact.
TEST_F(MethodButtonsTest, WaveASendsTheMethodsCaptureCommandThenRunsACapturePass) {
    const CaptureCase cases[] = {
        {1, false, 0x0C, "自动触发"}, {2, false, 0x0A, "等待触发"}, {3, false, 0x0B, "等待触发"},
        {1, true, 0x0C, "Auto Trig"}, {2, true, 0x0A, "Wait Trig"}, {3, true, 0x0B, "Wait Trig"},
    };
    openPort();
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + (c.english ? " English" : " Chinese"));
        if (c.english) useEnglish();
        selectMethod(c.method);
        state.PulseCode = 5;
        state.T1 = 40;
        state.SampleInterval = 6.25;
        std::fill(state.WaveB.begin(), state.WaveB.end(), 9);
        std::size_t writesAtPass = 0;
        menu.acquisition().CapturePass = [&] {
            calls.push_back("CapturePass");
            writesAtPass = port.writes().size();
        };
        const std::size_t writesBefore = port.writes().size();

        press(5);

        ASSERT_EQ(port.writes().size(), writesBefore + 1);
        EXPECT_EQ(port.writes().back(),
                  (std::string{'\x0F', '\x0E', static_cast<char>(c.code), '\x05', '\x0D'}));
        EXPECT_EQ(writesAtPass, writesBefore + 1) << "the command goes out before the pass waits";
        EXPECT_EQ(calls, (std::vector<std::string>{"RearmTrigger", "ShowGainBar", "ArmAcquisition",
                                                   "CapturePass"}));
        EXPECT_EQ(button(15).caption(), c.indicator);
        EXPECT_EQ(button(15).backColor(), Red);
        EXPECT_EQ(screen.timer("TimerFault").tag(), "stop");
        // The capture resets T1 to 0 and changes SampleInterval from 6.25 to 12.5.
        EXPECT_EQ(state.T1, 0);
        EXPECT_DOUBLE_EQ(state.SampleInterval, 12.5);
        EXPECT_EQ(screen("cmdRun").visible(), c.method == 2);
        EXPECT_EQ(button(16).visible(), c.method == 1);
        EXPECT_EQ(state.WaveB[100] == 0, c.method == 3)
            << "only the pulse-current method clears wave B";
        // Element 65536 lies outside the cleared range and keeps its 9 in every method.
        EXPECT_EQ(state.WaveB[65536], 9);
        EXPECT_TRUE(boxes.log().empty());
    }
}

// There are three ways to lack the panel controller: the port closed with either language, or open
// with every write failing. Each must add exactly one message box and start no capture pass.
TEST_F(MethodButtonsTest, WaveAWithoutThePanelControllerShowsTheMessageAndStartsNoPass) {
    const struct {
        bool english;
        bool portOpen;
        const char* text;
    } cases[] = {
        {false, false, "对不起,下位机不存在,无法正常操作"},
        {true, false, "Sorroy ,RS232 is not existent!"},
        {true, true, "Sorroy ,RS232 is not existent!"},  // open, but the write fails
    };
    for (const auto& c : cases) {
        if (c.english) useEnglish();
        if (c.portOpen) {
            openPort();
            port.failWrites(true);
        }
        const std::size_t before = boxes.log().size();
        calls.clear();
        press(5);
        ASSERT_EQ(boxes.log().size(), before + 1);
        EXPECT_EQ(boxes.log().back().text, c.text);
        EXPECT_EQ(boxes.log().back().title, "KORVAN200");
        // The acquisition is still armed once per press, even though no pass follows.
        EXPECT_EQ(count("ArmAcquisition"), 1) << "the board stays armed";
        EXPECT_EQ(count("CapturePass"), 0);
    }
}

// Methods 1 and 2 raise a gain of 1 to 3 at RangeIndex 1 and to 2 at RangeIndex 3, and leave it at
// RangeIndex 4. Method 3 keeps 1. lblVolDiv shows the gain as it stands after the press.
TEST_F(MethodButtonsTest, WaveAAppliesTheGainFloorOnlyInThePulseAndArcMethods) {
    const struct {
        int method;
        std::int16_t rangeIndex, gain, expected;
    } cases[] = {
        {1, 1, 1, 3}, {1, 3, 1, 2}, {1, 4, 1, 1}, {2, 1, 1, 3}, {3, 1, 1, 1},
    };
    openPort();
    for (const auto& c : cases) {
        selectMethod(c.method);
        state.RangeIndex = c.rangeIndex;
        state.Gain = c.gain;
        press(5);
        EXPECT_EQ(state.Gain, c.expected)
            << "method " << c.method << " RangeIndex " << c.rangeIndex;
        EXPECT_EQ(screen("lblVolDiv").caption(), std::to_string(c.expected));
    }
}

// A button 5 tag of "stop" marks a previous shot still running. The press waits on the virtual
// clock and dispatches events while it waits. This is why the event queued for 2000 ms runs before
// arming.
TEST_F(MethodButtonsTest, WaveAWaitsAtMostFiveSecondsForThePreviousShotLettingEventsRun) {
    openPort();
    std::uint64_t armedAt = 0;
    menu.acquisition().ArmAcquisition = [&] { armedAt = loop.nowMs(); };

    button(5).setTag("stop");
    bool eventRan = false;
    loop.after(2000, [&] { eventRan = true; });
    std::uint64_t start = loop.nowMs();
    press(5);
    EXPECT_TRUE(eventRan);
    // On the virtual clock the wait ends on the very millisecond it reaches 5 s.
    EXPECT_EQ(armedAt - start, PreviousShotWaitMs);
    EXPECT_EQ(button(5).tag(), "OK");

    // The fault search of the previous shot ends the wait early.
    button(5).setTag("stop");
    loop.after(1000, [&] { button(5).setTag("OK"); });
    start = loop.nowMs();
    press(5);
    EXPECT_EQ(armedAt - start, 1000u);

    // No previous shot: no wait at all.
    button(5).setTag("");
    // With an empty tag, arming happens at the same virtual millisecond as the press.
    start = loop.nowMs();
    press(5);
    EXPECT_EQ(armedAt - start, 0u);
}

// ---- Button 6: wave B and the X-axis overlay ---------------------------------------------

TEST_F(MethodButtonsTest, WaveBAlternatesHoldingAndReleasingACopyOfWaveA) {
    // Methods 1 and 2 share this behaviour. selectMethod clears the call log, so the Drawing count
    // is per method.
    for (int method : {1, 2}) {
        SCOPED_TRACE("method " + std::to_string(method));
        selectMethod(method);
        fillRamp(state.WaveA, 10);
        state.WaveB[65536] = -5;
        state.MoveStep = 0;
        press(6);
        EXPECT_EQ(button(6).caption(), "清除B");
        EXPECT_EQ(state.WaveBShown, FlagTrue);
        EXPECT_EQ(state.WaveBStep, 1);
        EXPECT_TRUE(
            std::equal(state.WaveA.begin(), state.WaveA.begin() + 65536, state.WaveB.begin()));
        // Only the first 65536 samples are copied. The marker -5 past them must survive.
        EXPECT_EQ(state.WaveB[65536], -5);
        EXPECT_EQ(state.MoveStep, 0);

        fillRamp(state.WaveA, 20);
        press(6);
        EXPECT_EQ(button(6).caption(), "波形B");
        EXPECT_EQ(state.WaveBShown, FlagFalse);
        EXPECT_EQ(state.WaveBStep, 2);
        // The second press takes a new copy from the ramp that starts at 20, even though it
        // releases wave B.
        EXPECT_EQ(state.WaveB[0], 20) << "the copy is taken on every press";
        EXPECT_EQ(state.MoveStep, 1);
        EXPECT_EQ(count("Drawing"), 2);
    }
}

// In method 3, wave B gets the same copy (WaveB[500] = 501 from a ramp that starts at 1). The
// press also turns on the overlay, stops waiting for a trigger, sets MoveStep to 6 and hides
// L1-L2.
TEST_F(MethodButtonsTest, InThePulseCurrentMethodWaveBBecomesTheXAxisOverlay) {
    useEnglish();
    selectMethod(3);
    state.sWidth = 2000;
    state.WaitingTrig = true;
    state.OverlayOn = FlagFalse;
    fillRamp(state.WaveA, 1);
    button(16).setVisible(true);
    press(6);
    EXPECT_EQ(button(6).caption(), "X Axis");
    EXPECT_EQ(state.OverlayOn, FlagTrue);
    EXPECT_EQ(state.WaveBShown, FlagTrue);
    EXPECT_FALSE(state.WaitingTrig);
    EXPECT_EQ(state.WaveB[500], 501);
    EXPECT_EQ(state.MoveStep, 6);
    EXPECT_FALSE(button(16).visible());
    EXPECT_EQ(count("Drawing"), 1);
}

// ---- Button 16: L1-L2 ------------------------------------------------------------------

class DifferenceTest : public MethodButtonsTest {
  protected:
    // Wave A becomes a ramp from 100 and wave B becomes i mod 7. wave B is marked shown and a new
    // capture is marked ready, which are the conditions the subtraction needs.
    void holdReference() {
        fillRamp(state.WaveA, 100);
        std::fill(state.WaveB.begin(), state.WaveB.end(), 0);
        for (std::size_t i = 0; i < state.WaveB.size(); ++i)
            state.WaveB[i] = static_cast<std::int32_t>(i % 7);
        state.WaveBShown = FlagTrue;
        state.DiffReady = true;
    }
};

// Only samples 6 to 100 change, each becoming A[i] − B[i] + A[1]. For example, at i = 10: 110 − 3
// + 101 = 208. The press clears DiffReady and runs Drawing twice.
TEST_F(DifferenceTest, SubtractsTheReferenceFromTheNearEndOncePerCapture) {
    holdReference();
    const Instrument::Wave before = state.WaveA;
    press(16);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool nearEnd = i >= 6 && i <= 100;
        const std::int32_t expected = nearEnd ? before[i] - state.WaveB[i] + before[1] : before[i];
        ASSERT_EQ(state.WaveA[i], expected) << "sample " << i;
    }
    EXPECT_FALSE(state.DiffReady);
    EXPECT_EQ(count("Drawing"), 2);

    const Instrument::Wave once = state.WaveA;
    press(16);
    EXPECT_EQ(state.WaveA, once) << "a second press does not subtract again";
    EXPECT_EQ(count("Drawing"), 3);

    // The next capture makes the difference available again.
    state.DiffReady = true;
    press(16);
    EXPECT_NE(state.WaveA, once);
}

// Each case breaks one condition of the subtraction: the wrong method, no wave B, or no new
// capture. Wave A must stay unchanged, with a single redraw.
TEST_F(DifferenceTest, WithoutAHeldReferenceInTheLowVoltageMethodItOnlyRedraws) {
    const struct {
        const char* what;
        int method;
        std::int16_t shown;
        bool ready;
    } cases[] = {
        {"stable arc", 2, FlagTrue, true},
        {"pulse current", 3, FlagTrue, true},
        {"no wave B", 1, FlagFalse, true},
        {"no new capture", 1, FlagTrue, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selectMethod(c.method);
        holdReference();
        state.WaveBShown = c.shown;
        state.DiffReady = c.ready;
        const Instrument::Wave before = state.WaveA;
        press(16);
        EXPECT_EQ(state.WaveA, before);
        EXPECT_EQ(count("Drawing"), 1);
    }
}

// The event is queued for 10 ms, inside the 50 ms pause. The Drawing hook records whether it ran
// and when. The pause must pass on the clock without dispatching the event.
TEST_F(DifferenceTest, PausesFiftyMillisecondsWithoutRunningEvents) {
    holdReference();
    state.WaitingTrig = true;
    bool eventRan = false;
    loop.after(10, [&] { eventRan = true; });
    bool eventRanBeforeDrawing = true;
    std::uint64_t drawnAt = 0;
    const std::uint64_t start = loop.nowMs();
    menu.acquisition().Drawing = [&] {
        eventRanBeforeDrawing = eventRan;
        drawnAt = loop.nowMs();
    };
    press(16);
    EXPECT_FALSE(state.WaitingTrig);
    EXPECT_FALSE(eventRanBeforeDrawing);
    EXPECT_GE(drawnAt - start, DifferencePauseMs);
}

}  // namespace
}  // namespace korvan::app::testing
