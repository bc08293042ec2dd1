// The acquisition cycle on the virtual event loop with a scripted board.

#include "core/acquisition.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "form/message_boxes.h"
#include "form/virtual_event_loop.h"
#include "preprocess_reference.h"
#include "scripted_board.h"
#include "synthetic_shot.h"

namespace korvan::app {
namespace {

using testing::ApiCall;
using testing::ScriptedBoard;
using Samples = std::vector<std::int32_t>;

// The back colour cmdSelect(5) takes after a pass that aligns and draws a wave; passes that cannot
// be aligned leave the colour as it was.
constexpr form::Color Yellow{0xFFFF00};

// Each test gets a fresh Instrument, virtual event loop, screen, message boxes and scripted board.
// The Acquisition under test is built over them, and its hooks only record what they were asked to
// do, so tests can count draws, panel codes, calibration loads and fault searches.
class AcquisitionTest : public ::testing::Test {
  protected:
    AcquisitionTest() {
        // Message boxes are answered at once and logged, so a pass that shows one carries on
        // within the virtual loop; boxes.log() is read back in the panel-controller test.
        boxes.setAutoAcknowledge(true);
        AcquisitionHooks hooks;
        // Each draw records the virtual time and whether the test's own CapturePass had already
        // returned. The TimerXin test uses both to show a nested pass drawing inside the outer
        // pass's trigger wait.
        hooks.Drawing = [this] {
            drawnAtMs.push_back(loop.nowMs());
            drawnBeforeOuterReturned.push_back(!outerReturned);
        };
        // Each panel code sent is recorded. The answer is panelPresent, so setting it false plays
        // a missing panel controller.
        hooks.SendPanelCommand = [this](std::uint8_t code) {
            sentCodes.push_back(code);
            return panelPresent;
        };
        hooks.LoadCalibration = [this] { ++calibrationLoads; };
        hooks.FindFault = [this] { ++faultSearches; };
        // Built after every hook is set, since the hooks are passed in here. connect() lets the
        // cmdRun clicks and timer ticks raised below reach this Acquisition.
        acq = std::make_unique<Acquisition>(s, screen, board, loop, boxes, hooks);
        acq->connect();
    }

    // WaveRaw as an aligned pass would leave it, and a board whose capture
    // reports "still running" so that the next pass aligns WaveRaw as it is.
    void passOnWaveRaw(const Samples& raw) {
        // The board then triggers on its first poll but reports its capture as still running.
        // OnlyGetWave therefore reads nothing and leaves WaveRaw as copied, and the rest of the
        // pass aligns exactly these samples.
        std::copy(raw.begin(), raw.end(), s.WaveRaw.begin());
        board.triggerAfterPolls(0);
        board.setIsDone(1);
        acq->CapturePass();
    }

    // Keeps only the recorded board calls with this name, in their original order.
    std::vector<ApiCall> callsNamed(const std::string& name) const {
        std::vector<ApiCall> out;
        for (const auto& c : board.fake.calls())
            if (c.name == name) out.push_back(c);
        return out;
    }

    Instrument s;
    form::VirtualEventLoop loop;
    MainScreen screen{loop};
    form::MessageBoxes boxes{loop};
    ScriptedBoard board;
    std::unique_ptr<Acquisition> acq;

    // One entry per draw, holding the virtual time in ms; drawnBeforeOuterReturned runs parallel
    // to it.
    std::vector<std::uint64_t> drawnAtMs;
    std::vector<bool> drawnBeforeOuterReturned;
    bool outerReturned = false;
    // Every code given to SendPanelCommand, in order; panelPresent is the answer each of them
    // gets.
    std::vector<std::uint8_t> sentCodes;
    bool panelPresent = true;
    int calibrationLoads = 0;
    int faultSearches = 0;
};

// ---- Gain ----------------------------------------------------------------

TEST_F(AcquisitionTest, ApplyGainSetsTheAttenuationAndOffsetCodesOfEachStep) {
    // zoomRate1 of 0 marks a gain with no board call and no rate change. lit is how many of the
    // nine gain boxes turn red. For gain 4: setZoomRate(2500, 20000) then setOffset(402, 742, 0),
    // and boxes 0 to 3 are red. Gains 0 and -1 light none. Gain 10 lights all nine but calls
    // nothing.
    struct Case {
        std::int16_t gain;
        std::int32_t zoomRate1;  // 0: no library call
        std::int32_t offset1;
        int lit;
    };
    const Case cases[] = {
        {1, 20000, 799, 1}, {2, 10000, 805, 2}, {3, 5000, 390, 3}, {4, 2500, 402, 4},
        {5, 2000, 799, 5},  {6, 1000, 805, 6},  {7, 500, 390, 7},  {8, 250, 402, 8},
        {9, 200, 195, 9},   {0, 0, 0, 0},       {10, 0, 0, 9},     {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gain " + std::to_string(c.gain));
        board.fake.clearCalls();
        // A value no step sets, so a gain that makes no board call can be seen leaving ZoomRate1
        // alone.
        s.ZoomRate1 = 12345;
        s.Gain = c.gain;
        acq->ApplyGain();
        if (c.zoomRate1 != 0) {
            EXPECT_EQ(board.fake.calls(),
                      (std::vector<ApiCall>{{"setZoomRate", {c.zoomRate1, 20000}},
                                            {"setOffset", {c.offset1, 742, 0}}}));
            EXPECT_EQ(s.ZoomRate1, c.zoomRate1);
            EXPECT_EQ(s.ZoomRate2, 20000);
        } else {
            EXPECT_TRUE(board.fake.calls().empty());
            EXPECT_EQ(s.ZoomRate1, 12345);
        }
        // The caption shows the gain as set, even for 0, 10 and -1.
        EXPECT_EQ(screen("lblVolDiv").caption(), std::to_string(c.gain));
        for (int box = 0; box < 9; ++box) {
            EXPECT_EQ(screen("picGainValue", box).backColor(),
                      box < c.lit ? form::Color{0xFF0000} : form::Color{0xC0FFFF})
                << "box " << box;
        }
    }
}

// Each MethodChanged reloads the calibration once. Method 1 keeps the gain. Method 3 sets it to 0
// and shows "0", but touches the board with no call at all.
TEST_F(AcquisitionTest, MethodChangedToPulseCurrentDropsTheGainToZeroWithoutABoardCall) {
    s.Gain = 5;
    s.Method = 1;
    acq->MethodChanged();
    EXPECT_EQ(s.Gain, 5);
    EXPECT_EQ(calibrationLoads, 1);

    s.Method = 3;
    board.fake.clearCalls();
    acq->MethodChanged();
    EXPECT_EQ(s.Gain, 0);
    EXPECT_EQ(screen("lblVolDiv").caption(), "0");
    EXPECT_TRUE(board.fake.calls().empty());
    EXPECT_EQ(calibrationLoads, 2);
}

// ---- Arming ---------------------------------------------------------------

TEST_F(AcquisitionTest, ArmAcquisitionSetsTheBoardUpInOrderAndStartsTimerXin) {
    // Values away from the defaults, so each can be traced into a call. Gain 4 gives 2500 and
    // offset 402. GndCh1 gives setGND(1, 0, 0) and AcCh2 gives setAC(0, 1, 0). TrigPos 7 is
    // replaced by 200 before setDsoDepth and setDsoTrig.
    s.Gain = 4;
    s.GndCh1 = 1;
    s.AcCh2 = 1;
    s.TrigPos = 7;
    acq->ArmAcquisition();
    // The order checked is clock, range, depth, generator clock, DA, the gain pair, the offset
    // update, ground, AC coupling, hardware zoom, trigger, and last runDso.
    const std::vector<ApiCall> want{
        {"setDsoClk", {8000, 0}},
        {"setDsoRange", {2, 0, 0}},
        {"setDsoDepth", {131072, 200, 0}},
        {"setAwgClk", {4, 0}},
        {"openDA", {0}},
        {"setZoomRate", {2500, 20000}},
        {"setOffset", {402, 742, 0}},
        {"upDataOffset", {8000, 0}},
        {"setGND", {1, 0, 0}},
        {"setAC", {0, 1, 0}},
        {"setZoomRateHW", {0}},
        {"setDsoTrig", {4, 2, 200, 0}},
        {"runDso", {0}},
    };
    EXPECT_EQ(board.fake.calls(), want);
    EXPECT_EQ(s.TrigPos, 200);
    EXPECT_EQ(screen.timer("TimerXin").interval(), 200);
}

// Methods 1 to 3 leave TimerXin at 200 ms. Method 4 still arms the board but leaves the timer at
// 0.
TEST_F(AcquisitionTest, TimerXinIsArmedOnlyForTheThreeMeasuringMethods) {
    for (std::int16_t method : {1, 2, 3, 4}) {
        screen.timer("TimerXin").setInterval(0);
        s.Method = method;
        acq->ArmAcquisition();
        EXPECT_EQ(screen.timer("TimerXin").interval(), method <= 3 ? 200 : 0)
            << "method " << method;
    }
}

// Only three calls: the trigger, the current ZoomRate1 with channel 2's fixed 20000, then runDso.
TEST_F(AcquisitionTest, RearmTriggerSetsTheTriggerTheRatesAndRunsTheBoard) {
    s.ZoomRate1 = 500;
    acq->RearmTrigger();
    EXPECT_EQ(board.fake.calls(),
              (std::vector<ApiCall>{
                  {"setDsoTrig", {4, 2, 200, 0}}, {"setZoomRate", {500, 20000}}, {"runDso", {0}}}));
}

// ---- OnlyGetWave ------------------------------------------------------------

TEST_F(AcquisitionTest, TriggerWaitRunsEventsAndEndsOnATriggerOrAnUnreadableBoard) {
    // Both a trigger (1) and an unreadable board (-1) end the wait. There are 25 untriggered polls
    // plus the answering one, 26 in all. The callback due at 10 ms runs during the wait, so the
    // loop is pumped while polling.
    for (std::int32_t answer : {1, -1}) {
        SCOPED_TRACE("isDsoTriged " + std::to_string(answer));
        board.triggerAfterPolls(25, answer);
        board.deliver(testing::syntheticShot());
        int eventsRun = 0;
        loop.after(10, [&] { ++eventsRun; });
        const int pollsBefore = board.polls();
        s.WaitingTrig = true;
        EXPECT_EQ(acq->OnlyGetWave(), ShotResult::Read);
        EXPECT_EQ(board.polls() - pollsBefore, 26);
        EXPECT_EQ(eventsRun, 1);
        EXPECT_FALSE(s.WaitingTrig);
        EXPECT_TRUE(s.NewData);
    }
}

// isDone 1 means the capture is still running. Nothing is read, and WaveRaw, NewData and even a
// SampleInterval of 1 stay as they were, while the result is NotRead.
TEST_F(AcquisitionTest, ACaptureStillRunningLeavesTheBuffersAsTheyWere) {
    board.setIsDone(1);
    board.deliver(testing::syntheticShot());
    s.WaveRaw.assign(Instrument::WaveLength, 77);
    s.SampleInterval = 1;
    s.WaitingTrig = true;
    EXPECT_EQ(acq->OnlyGetWave(), ShotResult::NotRead);
    EXPECT_EQ(board.reads(), 0);
    EXPECT_EQ(s.WaveRaw, Samples(Instrument::WaveLength, 77));
    EXPECT_FALSE(s.NewData);
    EXPECT_EQ(s.SampleInterval, 1);
}

// One read of MemDepth samples at TrigPos from device 0, written straight into RawBuf's storage.
TEST_F(AcquisitionTest, ReadsTheWholeRecordingIntoRawBuf) {
    board.deliver(testing::syntheticShot());
    acq->OnlyGetWave();
    EXPECT_EQ(callsNamed("readDsoData"), (std::vector<ApiCall>{{"readDsoData", {131072, 200, 0}}}));
    EXPECT_EQ(board.lastReadBuffer(), s.RawBuf.data());
    EXPECT_TRUE(std::equal(s.RawBuf.begin(), s.RawBuf.begin() + testing::ShotBytes,
                           testing::syntheticShot().begin()));
}

// Fixed seed 3, so every run compares against the same random shot.
TEST_F(AcquisitionTest, PreprocessingFollowsTheMethodAndRange) {
    std::mt19937 gen(3);
    std::vector<std::uint8_t> shot(testing::ShotBytes);
    for (auto& b : shot) b = static_cast<std::uint8_t>(gen());
    board.deliver(shot);

    struct Case {
        std::int16_t method;
        std::int32_t lscope;
        double interval;  // SampleInterval after the read
    };
    // Method 1 and 2 ranges from 32768 up are smoothed at 12.5 ns, and shorter ones are
    // interpolated at 6.25 ns. In method 3, 32768 still gives 12.5, while 32767 leaves the 9.0
    // preset below.
    const Case cases[] = {
        {1, 32768, 12.5}, {1, 32767, 6.25}, {2, 50000, 12.5}, {2, 100, 6.25},
        {3, 32768, 12.5}, {3, 32767, 9.0},  // pulse current, short range: no smoothing, interval
                                            // kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " LScope " + std::to_string(c.lscope));
        s.Method = c.method;
        s.LScope = c.lscope;
        s.SampleInterval = 9.0;
        // Nonzero before each read, to show the read resets OverlayShift to 0.
        s.OverlayShift = 5;
        acq->OnlyGetWave();
        const Samples want = testing::reference::channel1OfShot(shot, c.method, c.lscope);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), s.WaveRaw.begin()));
        EXPECT_EQ(s.SampleInterval, c.interval);
        EXPECT_EQ(s.OverlayShift, 0);
    }
}

TEST_F(AcquisitionTest, SkipsOneHundredSamplePointsOr150InThePulseCurrentMethod) {
    std::vector<std::uint8_t> shot(testing::ShotBytes);
    // Even bytes count modulo 251 and odd bytes modulo 241, so sample k's channel-1 byte is k %
    // 251 and its channel-2 byte is k % 241. Any skipped count can then be read off the first
    // value.
    for (std::size_t k = 0; k < shot.size() / 2; ++k) {
        shot[2 * k] = static_cast<std::uint8_t>(k % 251);
        shot[2 * k + 1] = static_cast<std::uint8_t>(k % 241);
    }
    board.deliver(shot);
    s.LScope = 1000;
    s.Method = 3;  // short range, pulse current: the channel is taken as it is
    acq->OnlyGetWave();
    // 150 points were skipped in method 3, so WaveRaw[0] is sample 150; channel 2 skips the same
    // 150.
    EXPECT_EQ(s.WaveRaw[0], 150);
    EXPECT_EQ(s.WaveRaw[1000], 1150 % 251);
    EXPECT_EQ(s.Ch2Buf[0], 150);
    s.Method = 1;
    s.LScope = 40000;  // long range: sample 0 is not smoothed
    acq->OnlyGetWave();
    // Method 1 skips 100 points: WaveRaw[0] and Ch2Buf[0] are both sample 100.
    EXPECT_EQ(s.WaveRaw[0], 100);
    EXPECT_EQ(s.Ch2Buf[0], 100);
}

TEST_F(AcquisitionTest, InterpolationPutsMeansBetweenTheRawPoints) {
    std::vector<std::uint8_t> shot(testing::ShotBytes, 0);
    // Raw point i is the channel-1 byte of sample i + 100, the first point past the skipped ones.
    auto point = [&](std::size_t i) -> std::uint8_t& { return shot[2 * (i + 100)]; };
    point(0) = 10;
    point(1) = 13;
    point(2) = 20;
    point(3) = 21;
    point(32767) = 40;
    point(32768) = 77;
    board.deliver(shot);
    s.Method = 1;
    s.LScope = 320;
    // LScope 320 is short range, so 32769 raw points become 65536 samples. Even index 2k is raw
    // point k, averaged with its two neighbours where it has both. Odd index 2k + 1 is the mean of
    // points k and k + 1, rounded half to even.
    acq->OnlyGetWave();
    EXPECT_EQ(s.WaveRaw[0], 10);      // raw point 0
    EXPECT_EQ(s.WaveRaw[1], 12);      // mean of 10 and 13: 11.5 to the even 12
    EXPECT_EQ(s.WaveRaw[2], 14);      // (10 + 13 + 20) / 3 = 14.33
    EXPECT_EQ(s.WaveRaw[3], 16);      // mean of 13 and 20: 16.5 to the even 16
    EXPECT_EQ(s.WaveRaw[4], 18);      // (13 + 20 + 21) / 3 = 18
    EXPECT_EQ(s.WaveRaw[5], 20);      // mean of 20 and 21: 20.5 to the even 20
    EXPECT_EQ(s.WaveRaw[65534], 39);  // (0 + 40 + 77) / 3
    EXPECT_EQ(s.WaveRaw[65535], 77);  // raw point 32768
    EXPECT_EQ(s.SampleInterval, 6.25);
}

// ---- CapturePass --------------------------------------------------------------

Samples waveWithOnsetAt(std::size_t onset, std::int32_t value = 250) {
    // Samples 0 to 300 hold a flat 128, 129, 130 ripple with no onset. From 301 on, each value is
    // i % 256, so within any 256 samples a shift shows in every value. One sample at onset is then
    // set to value, 250 by default.
    Samples w(Instrument::WaveLength);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] =
            i <= 300 ? 128 + static_cast<std::int32_t>(i % 3) : static_cast<std::int32_t>(i % 256);
    w[onset] = value;
    return w;
}

// An onset at sample 40 gives c = 39, and the shift is c - 10.
TEST_F(AcquisitionTest, ThePulseOnsetIsMovedToIndex11) {
    const Samples raw = waveWithOnsetAt(40);
    passOnWaveRaw(raw);
    // c = 39: every sample moves left by 29.
    EXPECT_EQ(s.WaveA[0], raw[29]);
    EXPECT_EQ(s.WaveA[11], 250);
    EXPECT_EQ(s.WaveA[65535 - 29], raw[65535]);
    EXPECT_EQ(s.WaveA[65535], raw[65535]);  // the tail repeats the last sample
    EXPECT_EQ(s.WaveRaw[11], 250);
    EXPECT_EQ(drawnAtMs.size(), 1u);
    EXPECT_EQ(screen("cmdSelect", 5).backColor(), Yellow);
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_TRUE(s.DiffReady);
    EXPECT_FALSE(s.NewData);
}

// c must be at least 10 for a pass to draw. Onsets giving c of 4 or 9, and a recording with no
// onset, draw nothing and change neither WaveA nor the button colour. WaitingTrig is still cleared
// in every case.
TEST_F(AcquisitionTest, APassThatCannotBeAlignedDrawsNothingAndKeepsThePreviousWave) {
    struct Case {
        const char* what;
        Samples raw;
    };
    const Case cases[] = {
        {"step at sample 5 (c = 4)", waveWithOnsetAt(5)},
        {"step at sample 10 (c = 9)", waveWithOnsetAt(10)},
        {"all zero, no onset", Samples(Instrument::WaveLength, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.WaveA.assign(Instrument::WaveLength, 99);
        screen("cmdSelect", 5).setBackColor(form::Color{0x123456});
        drawnAtMs.clear();
        passOnWaveRaw(c.raw);
        EXPECT_TRUE(drawnAtMs.empty());
        EXPECT_EQ(s.WaveA, Samples(Instrument::WaveLength, 99));
        EXPECT_FALSE(s.WaitingTrig);
        EXPECT_EQ(screen("cmdSelect", 5).backColor(), form::Color{0x123456});
    }
    // c = 10 is the smallest shift that works: nothing moves.
    const Samples raw = waveWithOnsetAt(11);
    passOnWaveRaw(raw);
    EXPECT_EQ(drawnAtMs.size(), 1u);
    EXPECT_TRUE(std::equal(s.WaveA.begin(), s.WaveA.begin() + 65536, raw.begin()));
}

// lblnum counts the captures drawn: a pass that draws nothing is no capture.
TEST_F(AcquisitionTest, TheCaptureCounterCountsEveryDrawnPassAndNoOther) {
    // Before any capture the label reads a bare "0"; after that it reads "Num: " and the count.
    EXPECT_EQ(screen("lblnum").caption(), "0");
    passOnWaveRaw(waveWithOnsetAt(40));
    EXPECT_EQ(screen("lblnum").caption(), "Num: 1");
    passOnWaveRaw(waveWithOnsetAt(5));
    EXPECT_EQ(screen("lblnum").caption(), "Num: 1");
    // The undrawn pass with onset 5 left the count at 1, so this one makes 2.
    passOnWaveRaw(waveWithOnsetAt(11));
    EXPECT_EQ(screen("lblnum").caption(), "Num: 2");
    EXPECT_EQ(s.CaptureCount, 2);
    // At the largest count it stays rather than turning negative.
    s.CaptureCount = 2147483646;
    passOnWaveRaw(waveWithOnsetAt(40));
    EXPECT_EQ(screen("lblnum").caption(), "Num: 2147483647");
    passOnWaveRaw(waveWithOnsetAt(40));
    EXPECT_EQ(screen("lblnum").caption(), "Num: 2147483647");
}

// Method 2 with wave B held (FlagTrue) and ArcOnset 50. A found c within 48 to 52 is used as it
// is. Any other c, or no onset at all, falls back to 50. Onset 48 gives c = 47, which is out of
// range, so 50 is used. ArcOnset itself is never changed while B is held.
TEST_F(AcquisitionTest, StableArcWithAHeldWaveKeepsTheOnsetWithinTwoOfTheHeldOne) {
    struct Case {
        std::size_t onsetSample;
        std::int64_t wantC;
    };
    // Onset sample 301 stands for a recording with no onset at all.
    const Case cases[] = {{52, 51}, {53, 52}, {51, 50}, {49, 48},
                          {48, 50}, {61, 50}, {45, 50}, {301, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("onset at sample " + std::to_string(c.onsetSample));
        drawnAtMs.clear();
        s.Method = 2;
        s.WaveBShown = FlagTrue;
        s.ArcOnset = 50;
        const Samples raw = c.onsetSample <= 300 ? waveWithOnsetAt(c.onsetSample)
                                                 : Samples(Instrument::WaveLength, 128);
        passOnWaveRaw(raw);
        // Past sample 300 every value is different, so the shift shows exactly.
        for (std::size_t j : {0u, 1000u, 5000u})
            EXPECT_EQ(s.WaveA[j], raw[j + static_cast<std::size_t>(c.wantC) - 10])
                << "WaveA(" << j << ")";
        EXPECT_EQ(s.ArcOnset, 50);
        EXPECT_EQ(drawnAtMs.size(), 1u);
    }
}

// With wave B held and no onset of its own, the recording takes the held
// onset's shift, c - 10. The largest that leaves a sample of the recording on
// the screen is 65545 - 10 = 65535: the recording's last sample, from the
// start on. One more would show nothing of it, so it is not drawn.
TEST_F(AcquisitionTest, AHeldOnsetFurtherThanTheRecordingIsNotDrawn) {
    // Only the last sample is marked, so the one drawn case must show 7 everywhere: at shift
    // 65535, WaveA[0] is raw[65535] and the tail repeats it.
    Samples raw(Instrument::WaveLength, 128);  // no onset within the search
    raw[65535] = 7;
    s.Method = 2;
    s.WaveBShown = FlagTrue;
    for (const std::int32_t held : {65545, 65546}) {
        SCOPED_TRACE("held onset " + std::to_string(held));
        s.ArcOnset = held;
        s.WaveA.assign(Instrument::WaveLength, 99);
        drawnAtMs.clear();
        passOnWaveRaw(raw);
        // 65545 gives a shift of 65535 and is drawn. 65546 is not drawn, and WaveA keeps its 99s.
        const bool drawn = held == 65545;
        EXPECT_EQ(drawnAtMs.size(), drawn ? 1u : 0u);
        EXPECT_EQ(s.WaveA[0], drawn ? 7 : 99);
        EXPECT_EQ(s.WaveA[65535], drawn ? 7 : 99);
    }
}

// Without a held wave B, method 2 stores each found c in ArcOnset: onset 70 gives 69.
TEST_F(AcquisitionTest, StableArcWithoutAHeldWaveRemembersTheOnset) {
    s.Method = 2;
    s.WaveBShown = FlagFalse;
    s.ArcOnset = 50;
    passOnWaveRaw(waveWithOnsetAt(70));
    EXPECT_EQ(s.ArcOnset, 69);
    // A flat recording has no onset to remember.
    passOnWaveRaw(Samples(Instrument::WaveLength, 128));
    EXPECT_EQ(s.ArcOnset, 69);
}

// Method 3 is drawn unshifted. Even an onset at 5, which would give c = 4 and no draw in other
// methods, is drawn as read.
TEST_F(AcquisitionTest, PulseCurrentIsNotShifted) {
    s.Method = 3;
    const Samples raw = waveWithOnsetAt(5);
    passOnWaveRaw(raw);
    EXPECT_TRUE(std::equal(s.WaveA.begin(), s.WaveA.begin() + 65536, raw.begin()));
    EXPECT_EQ(drawnAtMs.size(), 1u);
}

TEST_F(AcquisitionTest, AShotFromTheBoardEndsAlignedAsTheRulesSay) {
    board.deliver(testing::syntheticShot());
    // One range of each kind: 320 is interpolated and 40000 smoothed. The reference preprocesses
    // RawBuf for method 1 and aligns the result.
    for (std::int32_t lscope : {320, 40000}) {
        SCOPED_TRACE("LScope " + std::to_string(lscope));
        s.LScope = lscope;
        board.triggerAfterPolls(3);
        acq->CapturePass();
        const Samples want = testing::reference::alignedWave(
            testing::reference::channel1OfShot(s.RawBuf, 1, lscope));
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), s.WaveA.begin()));
    }
}

// The menu's pass waits for a trigger at about 500 ms. TimerXin fires at 200 ms inside that wait
// and runs its own pass. When the trigger comes, both passes read and draw at the same virtual
// instant, and the nested pass draws first. Only the timer's pass stops TimerXin and arms
// TimerFault for 3000 ms.
TEST_F(AcquisitionTest, TimerXinsPassRunsInsideTheFirstPassesWaitAndBothFinishOnOneTrigger) {
    board.deliver(testing::syntheticShot());
    acq->ArmAcquisition();         // TimerXin in 200 ms
    board.triggerAfterPolls(500);  // one poll per millisecond of the virtual loop
    acq->CapturePass();            // the menu's own pass
    outerReturned = true;

    EXPECT_EQ(board.reads(), 2);
    ASSERT_EQ(drawnAtMs.size(), 2u);
    EXPECT_EQ(drawnAtMs[0], drawnAtMs[1]);  // the same trigger
    EXPECT_EQ(drawnBeforeOuterReturned,
              (std::vector<bool>{true, true}));  // the first inside the wait
    EXPECT_GE(drawnAtMs[0], 450u);
    EXPECT_FALSE(s.WaitingTrig);
    // Only TimerXin's pass starts the fault search.
    EXPECT_EQ(screen.timer("TimerFault").interval(), 3000);
    EXPECT_EQ(screen.timer("TimerXin").interval(), 0);
    // Velocity was never set here, so the caption shows the value Instrument starts with.
    EXPECT_EQ(screen("lblwavespeed").caption(), "160");
    loop.runFor(3001);
    EXPECT_EQ(faultSearches, 1);
}

// After the board goes away, polls and isDone answer -1. The pass still tries one read, which
// fails, and then draws RawBuf's previous recording again without hanging.
TEST_F(AcquisitionTest, ABoardThatGoesAwayEndsThePassWithoutHanging) {
    // A first shot is read and drawn.
    board.deliver(testing::syntheticShot());
    board.triggerAfterPolls(2);
    acq->CapturePass();
    const Samples first(s.WaveA.begin(), s.WaveA.end());
    // Then the board cannot be read any more: the poll says -1, the read fails
    // and RawBuf keeps the last recording, which is drawn again.
    board.removeShot();
    board.triggerAfterPolls(4, -1);
    board.setIsDone(-1);
    acq->CapturePass();
    EXPECT_EQ(board.reads(), 2);
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(drawnAtMs.size(), 2u);
    EXPECT_EQ(s.WaveA, first);
}

// The read-out stops after a quarter of the bytes. RawBuf must keep the whole first recording and
// WaveA its first wave. The third pass delivers the same shot as the first, which is why RawBuf
// again equals firstRecording.
TEST_F(AcquisitionTest, AReadOutThatBreaksOffLeavesTheLastWholeRecording) {
    // A first shot is read and drawn.
    board.deliver(testing::syntheticShot());
    board.triggerAfterPolls(1);
    acq->CapturePass();
    const std::vector<std::uint8_t> firstRecording = s.RawBuf;
    const Samples first(s.WaveA.begin(), s.WaveA.end());
    ASSERT_EQ(drawnAtMs.size(), 1u);

    // The next shot differs everywhere, and the board falls silent a quarter
    // into its read-out: a quarter of it is in the buffer the board wrote.
    std::vector<std::uint8_t> second = testing::syntheticShot();
    for (auto& b : second) b = static_cast<std::uint8_t>(255 - b);
    board.deliver(second);
    board.breakOffAfter(testing::ShotBytes / 4);
    board.triggerAfterPolls(1);
    acq->CapturePass();
    EXPECT_EQ(board.reads(), 2);
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(s.RawBuf, firstRecording) << "no half-and-half recording";
    EXPECT_EQ(s.WaveA, first);

    // A whole read-out after that is taken again.
    board.breakOffAfter(std::nullopt);
    board.deliver(testing::syntheticShot());
    board.triggerAfterPolls(1);
    acq->CapturePass();
    EXPECT_EQ(s.RawBuf, firstRecording);
}

TEST_F(AcquisitionTest, NoBoardAtAllEndsThePassAtOnce) {
    // Built without a script, so every call fails. The pass must end within 1 ms of virtual time
    // and leave WaveA alone.
    testing::FakeTarnixio noBoard;  // every call fails
    Acquisition bare(s, screen, noBoard, loop, boxes, {});
    s.WaveA.assign(Instrument::WaveLength, 5);
    const std::uint64_t before = loop.nowMs();
    bare.CapturePass();
    EXPECT_LE(loop.nowMs() - before, 1u);
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(s.WaveA, Samples(Instrument::WaveLength, 5));  // zeros have no onset: nothing drawn
}

TEST_F(AcquisitionTest, ADepthRawBufCannotTakeIsNeverRead) {
    // The read-out is 2 x MemDepth + 8 bytes and RawBuf holds 525001: 262496
    // is the deepest recording it takes. The shot is long enough that a read
    // past that bound would write beyond RawBuf.
    constexpr std::int32_t Deepest = (static_cast<std::int32_t>(RawBufLength) - 8) / 2;
    board.deliver(std::vector<std::uint8_t>(2 * std::size_t{Deepest + 1} + 8, 0x5A));
    struct Case {
        std::int32_t depth;
        bool read;
    };
    // Only a depth from 1 to Deepest is read. Deeper, zero, negative and the int32 extremes skip
    // the read, yet the result is still Read, WaitingTrig is cleared, and RawBuf keeps its size
    // and its zero first byte.
    const Case cases[] = {
        {Deepest, true}, {Deepest + 1, false}, {std::numeric_limits<std::int32_t>::max(), false},
        {0, false},      {-1, false},          {std::numeric_limits<std::int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("MemDepth " + std::to_string(c.depth));
        s.MemDepth = c.depth;
        s.RawBuf.assign(RawBufLength, 0);
        const int readsBefore = board.reads();
        s.WaitingTrig = true;
        EXPECT_EQ(acq->OnlyGetWave(), ShotResult::Read);
        EXPECT_EQ(board.reads() - readsBefore, c.read ? 1 : 0);
        EXPECT_EQ(s.RawBuf[0], c.read ? 0x5A : 0);
        EXPECT_EQ(s.RawBuf.size(), RawBufLength);
        EXPECT_FALSE(s.WaitingTrig);
    }
}

// A leftover NewData is moved to DiffReady as the next pass starts. The callback at 10 ms sees the
// change already made during the wait, then ends the pass by clearing WaitingTrig.
TEST_F(AcquisitionTest, AWaveReadByAnUnfinishedPassIsMarkedForTheDifferenceWhenTheNextStarts) {
    // The earlier pass read a wave (NewData) and never finished; the next one
    // hands it on as ready for the difference even when it is given up itself.
    s.NewData = true;
    s.DiffReady = false;
    board.neverTrigger();
    bool sawLeftover = false;
    loop.after(10, [this, &sawLeftover] {
        sawLeftover = s.DiffReady && !s.NewData;
        s.WaitingTrig = false;
    });
    acq->CapturePass();
    EXPECT_TRUE(sawLeftover) << "during the trigger wait";
    EXPECT_TRUE(s.DiffReady);
    EXPECT_FALSE(s.NewData);
    EXPECT_TRUE(drawnAtMs.empty());

    // Without a leftover wave, a pass given up marks nothing.
    s.DiffReady = false;
    // Nothing is left over from the pass above, so this given-up pass must leave DiffReady false.
    loop.after(10, [this] { s.WaitingTrig = false; });
    acq->CapturePass();
    EXPECT_FALSE(s.DiffReady);
    EXPECT_FALSE(s.NewData);
}

TEST_F(AcquisitionTest, ClearingWaitingTrigGivesUpAPassThatHasNoTrigger) {
    board.neverTrigger();
    board.deliver(testing::syntheticShot());
    // Clearing WaitingTrig from outside at 40 ms ends a wait that would otherwise never trigger.
    // There is no read, no draw, no NewData, and WaveA is unchanged.
    loop.after(40, [this] { s.WaitingTrig = false; });  // the menu takes the screen over
    s.WaveA.assign(Instrument::WaveLength, 3);
    acq->CapturePass();
    EXPECT_EQ(board.reads(), 0);
    EXPECT_TRUE(drawnAtMs.empty());
    EXPECT_FALSE(s.NewData);
    EXPECT_EQ(s.WaveA, Samples(Instrument::WaveLength, 3));
}

TEST_F(AcquisitionTest, APassShowsThatItWaitsForTheTrigger) {
    board.neverTrigger();
    bool looked = false;
    // At 5 ms the pass is waiting: Picture2 has its waiting back colour and exactly one text line.
    // The callback then clears WaitingTrig so the pass can end.
    loop.after(5, [this, &looked] {
        looked = true;
        const auto& box = screen.surface("Picture2");
        EXPECT_EQ(box.backColor(), form::Color{0x008080});
        ASSERT_EQ(box.texts().size(), 1u);
        EXPECT_EQ(box.texts()[0].text, "等待触发");
        s.WaitingTrig = false;
    });
    acq->CapturePass();
    EXPECT_TRUE(looked) << "the pass ended before it waited for the trigger";
}

// ---- cmdRun -------------------------------------------------------------------

TEST_F(AcquisitionTest, SingleShotKeyActsOnlyAfterTheWaveAButton) {
    struct Case {
        std::int16_t workSelect;
        std::int16_t method;
        bool arms;
        std::vector<std::uint8_t> sent;
    };
    // Only WorkSelect 5 arms: the board is set up, TimerXin runs and the tag becomes "stop".
    // Method 2 also sends panel code 0x0C; methods 1 and 3 send none.
    const Case cases[] = {
        {4, 2, false, {}},    {0, 1, false, {}}, {5, 1, true, {}},
        {5, 2, true, {0x0C}}, {5, 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("WorkSelect " + std::to_string(c.workSelect) + " method " +
                     std::to_string(c.method));
        board.fake.clearCalls();
        sentCodes.clear();
        screen("cmdSelect", 5).setTag("OK");
        screen.timer("TimerXin").setInterval(0);
        s.WorkSelect = c.workSelect;
        s.Method = c.method;
        screen("cmdRun").click();
        EXPECT_EQ(!board.fake.calls().empty(), c.arms);
        EXPECT_EQ(screen.timer("TimerXin").interval(), c.arms ? 200 : 0);
        EXPECT_EQ(sentCodes, c.sent);
        EXPECT_EQ(screen("cmdSelect", 5).tag(), c.arms ? "stop" : "OK");
    }
}

// Arming comes before the panel code. When the controller is missing, TimerXin stays armed, one
// message box is logged and the tag stays "OK".
TEST_F(AcquisitionTest, SingleShotKeyWithoutThePanelControllerSaysSo) {
    panelPresent = false;
    s.WorkSelect = 5;
    s.Method = 2;
    screen("cmdSelect", 5).setTag("OK");
    screen("cmdRun").click();
    ASSERT_EQ(boxes.log().size(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "对不起,下位机不存在,无法正常操作");
    EXPECT_EQ(boxes.log()[0].title, "KORVAN200");
    EXPECT_EQ(screen("cmdSelect", 5).tag(), "OK");
    EXPECT_EQ(screen.timer("TimerXin").interval(), 200);  // the board stays armed
}

// Red while the left button is down, blue once it is released.
TEST_F(AcquisitionTest, SingleShotKeyTurnsRedWhilePressed) {
    screen("cmdRun").mouseDown(form::MouseButton::Left, 1, 1);
    EXPECT_EQ(screen("cmdRun").backColor(), form::Color{0xFF0000});
    screen("cmdRun").mouseUp(form::MouseButton::Left, 1, 1);
    EXPECT_EQ(screen("cmdRun").backColor(), form::Color{0x0000FF});
}

// ---- Timers -----------------------------------------------------------------------

TEST_F(AcquisitionTest, TimerXinCapturesThenArmsTheFaultSearch) {
    board.deliver(testing::syntheticShot());
    board.triggerAfterPolls(10);
    // An unrounded velocity, to show the caption keeps its fraction.
    s.Velocity = 172.5;
    screen.timer("TimerFault").setTag("stop");
    screen("cmdSelect", 5).setTag("stop");
    screen.timer("TimerXin").setInterval(200);
    // At 200 ms TimerXin runs one pass, stops itself, shows the velocity and arms TimerFault for
    // 3000 ms with tag "OK".
    loop.runFor(200);
    EXPECT_EQ(board.reads(), 1);
    EXPECT_EQ(drawnAtMs.size(), 1u);
    EXPECT_EQ(screen.timer("TimerXin").interval(), 0);
    EXPECT_EQ(screen("lblwavespeed").caption(), "172.5");
    EXPECT_EQ(screen.timer("TimerFault").tag(), "OK");
    EXPECT_EQ(screen.timer("TimerFault").interval(), 3000);

    // 2990 ms later is still before the fault timer's 3000 ms have run. The next 20 ms pass it,
    // the search runs once, the timer stops and cmdSelect(5) returns to "OK".
    loop.runFor(2990);
    EXPECT_EQ(faultSearches, 0);
    loop.runFor(20);
    EXPECT_EQ(faultSearches, 1);
    EXPECT_EQ(screen.timer("TimerFault").interval(), 0);
    EXPECT_EQ(screen("cmdSelect", 5).tag(), "OK");
    loop.runFor(5000);
    EXPECT_EQ(faultSearches, 1);  // one shot
}

TEST_F(AcquisitionTest, TimerrefleshRescalesTheDisplayAndPlacesTheCursors) {
    struct Case {
        double velocity;
        std::int32_t lscope;
        double interval;
        std::int32_t sWidth;
        std::int16_t moveStep;
    };
    // sWidth is LScope times floor(300 / Velocity), doubled at 6.25 ns and capped at 65536. For
    // example, 100 gives 3 and 150000, which is capped. MoveStep fits sWidth / 400 + 1 in integer
    // division: 50000 gives 126 and 0 gives 1.
    const Case cases[] = {
        {160, 320, 12.5, 320, 1},                                    // floor(300 / 160) = 1
        {151, 50000, 12.5, 50000, 126}, {150, 1000, 12.5, 2000, 6},  // factor 2
        {172, 1000, 6.25, 2000, 6},      // twice the samples at 6.25 ns: the same 1075 m
        {100, 50000, 12.5, 65536, 164},  // factor 3: limited to the recording
        {0, 1000, 12.5, 0, 1},           // no velocity: no width rather than a fault
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("velocity " + std::to_string(c.velocity) + " LScope " +
                     std::to_string(c.lscope) + " interval " + std::to_string(c.interval));
        drawnAtMs.clear();
        s.Velocity = c.velocity;
        s.LScope = c.lscope;
        s.SampleInterval = c.interval;
        // The first cursor returns to Line1Old; the second goes three quarters across the width
        // from it, and its rounded x is kept in Line2Old.
        s.Line1Old = 40;
        screen.timer("Timerreflesh").setInterval(100);
        loop.runFor(100);
        EXPECT_EQ(screen("lblcablelength").caption(), std::to_string(c.lscope));
        EXPECT_EQ(s.sWidth, c.sWidth);
        const auto& picmain = screen.surface("picmain");
        EXPECT_EQ(picmain.scaleLeft(), 0);
        EXPECT_EQ(picmain.scaleWidth(), c.sWidth);
        EXPECT_EQ(picmain.scaleTop(), 128);
        // Top 128 with height -256 puts +128 at the top and -128 at the bottom.
        EXPECT_EQ(picmain.scaleHeight(), -256);
        EXPECT_EQ(s.MoveStep, c.moveStep);
        if (c.sWidth > 0) {
            const auto& line1 = screen.line("Line1");
            const auto& line2 = screen.line("Line2");
            EXPECT_NEAR(line1.x1(), 40, 1e-6);
            EXPECT_NEAR(line1.x2(), 40, 1e-6);
            EXPECT_NEAR(line1.y1(), 128, 1e-6);
            EXPECT_NEAR(line1.y2(), -128, 1e-6);
            EXPECT_EQ(s.Line1Old, 40);
            EXPECT_NEAR(line2.x1(), 0.75 * c.sWidth + 40, 1e-6);
            EXPECT_EQ(s.Line2Old, static_cast<std::int32_t>(std::nearbyint(0.75 * c.sWidth + 40)));
            EXPECT_EQ(line2.drawMode(), form::DrawMode::CopyPen);
        }
        EXPECT_EQ(drawnAtMs.size(), 1u);
        EXPECT_EQ(screen.timer("Timerreflesh").interval(), 0);
    }
}

// Velocity 172 gives a factor of 1. After each pass the width follows the SampleInterval that pass
// read at: 6.25 ns doubles LScope, and 12.5 ns keeps it.
TEST_F(AcquisitionTest, TheScreenFollowsTheIntervalACaptureReadsAt) {
    board.deliver(testing::syntheticShot());
    s.Method = 1;
    s.Velocity = 172;
    s.LScope = 1000;
    s.SampleInterval = 12.5;  // as the wave-A button leaves it before the pass
    screen.timer("Timerreflesh").setInterval(100);
    loop.runFor(100);
    ASSERT_EQ(s.sWidth, 1000);

    struct Step {
        std::int32_t lscope;
        double interval;  // after the pass
        std::int32_t sWidth;
    };
    // Interpolated (short range), smoothed (long range), interpolated again.
    for (const Step& step :
         {Step{1000, 6.25, 2000}, Step{40000, 12.5, 40000}, Step{2400, 6.25, 4800}}) {
        SCOPED_TRACE("LScope " + std::to_string(step.lscope));
        s.LScope = step.lscope;
        s.SampleInterval = 12.5;
        board.triggerAfterPolls(0);
        // isDone 0 counts the capture as finished, so the pass reads the shot and preprocesses it.
        board.setIsDone(0);
        drawnAtMs.clear();
        acq->CapturePass();
        ASSERT_EQ(drawnAtMs.size(), 1u);
        EXPECT_EQ(s.SampleInterval, step.interval);
        EXPECT_EQ(s.sWidth, step.sWidth);
        EXPECT_EQ(screen.surface("picmain").scaleWidth(), step.sWidth);
    }

    // A pass that reads nothing redraws the wave it had, over the width it had.
    s.SampleInterval = 12.5;
    // With isDone still 0 this would read again. The helper sets 1, so nothing is read, and sWidth
    // stays 4800 even though SampleInterval was set back to 12.5.
    passOnWaveRaw(s.WaveRaw);
    EXPECT_EQ(s.sWidth, 4800);
    EXPECT_EQ(screen.surface("picmain").scaleWidth(), 4800);
}

}  // namespace
}  // namespace korvan::app
