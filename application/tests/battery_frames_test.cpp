// The panel controller's battery frames on the running instrument: the gauge,
// the low-voltage warnings by count, the switch-off after 74 low frames and
// the error rule of the receive handler.

#include "panel/battery_frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/activity.h"
#include "form/color.h"
#include "form/keys.h"

namespace korvan::app::testing {
namespace {

std::string batteryFrame(int level) {
    return std::string{0x0F, 0x0E, 0x0C, static_cast<char>(level), 0x0D};
}

// The gauge left to right: BatValue(3), (2), (1), (0); true = lit.
using Gauge = std::vector<bool>;

class BatteryFramesTest : public AppFixture {
  protected:
    void startWith(const std::string& systemLines = "") {
        if (!systemLines.empty()) home.write("korvan.ini", iniWith(systemLines));
        startApp();
        ASSERT_TRUE(port.isOpen());
        writesAtStart = port.writes().size();
    }
    void send(int level) { port.inject(batteryFrame(level)); }
    void sendTimes(int level, int times) {
        for (int i = 0; i < times; ++i) send(level);
    }
    Gauge gauge() {
        Gauge g;
        for (int i = 3; i >= 0; --i)
            g.push_back(control("BatValue", i).backColor() == form::colors::Red);
        return g;
    }
    void setGauge(const Gauge& g) {
        for (int i = 0; i < 4; ++i)
            control("BatValue", 3 - i).setBackColor(g[i] ? form::colors::Red : form::colors::Cream);
    }
    std::string status() { return control("BatStatusText").text(); }
    std::vector<std::string> commandsSent() {
        return {port.writes().begin() + static_cast<long>(writesAtStart), port.writes().end()};
    }
    int mscommErrors() {
        int n = 0;
        for (const auto& m : messages())
            if (m.text == MscommErrorText && m.title == "KORVAN200") ++n;
        return n;
    }

    std::size_t writesAtStart = 0;
};

TEST_F(BatteryFramesTest, LevelsLightTheGaugeFromTheLeft) {
    const struct {
        int level;
        Gauge before;
        Gauge after;
    } cases[] = {
        {0, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {71, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {72, {0, 1, 1, 1}, {1, 0, 0, 0}},
        {73, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {74, {0, 0, 0, 0}, {1, 1, 0, 0}},
        {75, {1, 1, 1, 1}, {1, 1, 0, 0}},
        {76, {0, 0, 0, 0}, {1, 1, 1, 0}},
        {77, {0, 0, 0, 1}, {1, 1, 1, 0}},
        {78, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {81, {0, 0, 0, 0}, {1, 1, 1, 1}},
        // Above 81 the gauge keeps what it shows.
        {82, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {90, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {255, {0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    startWith();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setGauge(c.before);
        send(c.level);
        EXPECT_EQ(gauge(), c.after);
    }
}

TEST_F(BatteryFramesTest, LevelSeventyTwoShowsOneSegmentAndAsksForCharging) {
    startWith();
    send(72);
    EXPECT_EQ(gauge(), (Gauge{1, 0, 0, 0}));
    EXPECT_EQ(status(), "电压低，用电源适配器充电6个小时！");
    EXPECT_EQ(app->state().LowVoltCount, 0);
    // A good frame clears the text; 72 neither counts as low nor as good.
    send(78);
    EXPECT_EQ(status(), "");
}

TEST_F(BatteryFramesTest, LevelNinetyEmptiesTheTextAndTakesOneOffTheCount) {
    startWith();
    sendTimes(71, 3);
    ASSERT_NE(status(), "");
    setGauge({1, 0, 1, 0});
    send(90);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(gauge(), (Gauge{1, 0, 1, 0}));
    EXPECT_EQ(app->state().LowVoltCount, 2);
    sendTimes(90, 5);
    EXPECT_EQ(app->state().LowVoltCount, 0);
}

// 73 is the first level that empties the text, but the first good level,
// which takes one off the count, is 74.
TEST_F(BatteryFramesTest, SeventyThreeEmptiesTheTextButTakesNothingOffTheCount) {
    startWith();
    sendTimes(71, 3);
    ASSERT_EQ(status(), "电池欠压，四分钟后自动关机！");
    send(73);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(app->state().LowVoltCount, 3);
    send(74);
    EXPECT_EQ(app->state().LowVoltCount, 2);
}

// With the switch-off disabled a flat battery may send low frames for hours:
// the count stops at the largest 16-bit number instead of turning negative.
TEST_F(BatteryFramesTest, TheLowFrameCountHoldsAtItsTop) {
    startWith("自动关机=NO\n");
    app->state().LowVoltCount = 32'766;
    send(71);
    EXPECT_EQ(app->state().LowVoltCount, 32'767);
    send(71);
    EXPECT_EQ(app->state().LowVoltCount, 32'767);
    EXPECT_EQ(status(), "电池欠压，即将自动关机！");
    send(74);
    EXPECT_EQ(app->state().LowVoltCount, 32'766);
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(BatteryFramesTest, SeventyFourLowFramesStepTheWarningsThenSwitchOff) {
    startWith();
    app->state().PulseCode = 5;
    const char* const four = "电池欠压，四分钟后自动关机！";
    const char* const three = "电池欠压，三分钟后自动关机！";
    const char* const two = "电池欠压，两分后钟自动关机！";
    const char* const one = "电池欠压，一分钟后自动关机！";
    const char* const now = "电池欠压，即将自动关机！";
    // The text after the n-th low frame.
    std::vector<std::string> expected(75);
    for (int n = 1; n <= 74; ++n)
        expected[n] = n < 18 ? four : n < 36 ? three : n < 54 ? two : n < 72 ? one : "";
    expected[72] = one;  // the 72nd frame leaves the text of the 71st
    expected[73] = now;
    expected[74] = now;
    for (int n = 1; n <= 73; ++n) {
        SCOPED_TRACE(n);
        send(71);
        EXPECT_EQ(status(), expected[n]);
        EXPECT_EQ(app->state().LowVoltCount, n);
    }
    EXPECT_TRUE(commandsSent().empty());
    EXPECT_EQ(powerOff.calls(), 0);

    send(71);
    EXPECT_EQ(status(), now);
    EXPECT_EQ(commandsSent(), std::vector<std::string>{std::string("\x0F\x0E\x07\x05\x0D", 5)});
    EXPECT_EQ(powerOff.calls(), 1);
    EXPECT_EQ(mscommErrors(), 0);
}

TEST_F(BatteryFramesTest, GoodFramesBetweenLowOnesDelayTheSwitchOff) {
    startWith();
    sendTimes(71, 70);
    sendTimes(74, 10);
    EXPECT_EQ(app->state().LowVoltCount, 60);
    EXPECT_EQ(status(), "");
    sendTimes(71, 13);
    EXPECT_EQ(powerOff.calls(), 0);
    send(71);
    EXPECT_EQ(powerOff.calls(), 1);
}

TEST_F(BatteryFramesTest, TheEnglishDisplayShowsTheEnglishWarnings) {
    startWith("显示界面=中文\n");
    send(72);
    EXPECT_EQ(status(), "Charging up for six hours is due to low voltage");
    sendTimes(71, 17);
    EXPECT_EQ(status(), "Voltage too low,ShutDown after 4min.");
    send(71);
    EXPECT_EQ(status(), "Voltage too low,ShutDown after 3min.");
    sendTimes(71, 18);
    EXPECT_EQ(status(), "Voltage too low,ShutDown after 2min.");
    sendTimes(71, 18);
    EXPECT_EQ(status(), "Voltage too low,ShutDown after 1min.");
    sendTimes(71, 19);
    EXPECT_EQ(status(), "ShutDown at once,due to low voltage");
}

TEST_F(BatteryFramesTest, NoAutoPowerOffKeepsTheWarningsButNeverSwitchesOff) {
    startWith("自动关机=NO\n");
    ASSERT_FALSE(control("BatShowl6").visible());
    sendTimes(71, 200);
    EXPECT_EQ(app->state().LowVoltCount, 200);
    EXPECT_EQ(status(), "电池欠压，即将自动关机！");
    EXPECT_TRUE(commandsSent().empty());
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(BatteryFramesTest, TheConfirmPanelHoldsTheSwitchOffBack) {
    startWith();
    control("fileoutput").setVisible(true);
    sendTimes(71, 80);
    EXPECT_EQ(powerOff.calls(), 0);
    control("fileoutput").setVisible(false);
    send(71);
    EXPECT_EQ(powerOff.calls(), 1);
}

TEST_F(BatteryFramesTest, DataThatDoesNotStartAFrameIsDroppedWhole) {
    const std::string cases[] = {
        std::string{0x0E, 0x0C, 0x30, 0x0D, 0x0F},        // out of step
        std::string{0x0F, 0x0E, 0x0A, 0x30, 0x0D},        // not a battery frame
        std::string{0x00, 0x0F, 0x0E, 0x0C, 0x30, 0x0D},  // noise ahead of a frame
        std::string{0x0F, 0x0F, 0x0E, 0x0C, 0x30},
    };
    startWith();
    setGauge({1, 1, 1, 1});
    for (const auto& data : cases) {
        port.inject(data);
        EXPECT_EQ(port.bytesWaiting(), 0);
        EXPECT_EQ(gauge(), (Gauge{1, 1, 1, 1}));
        EXPECT_EQ(app->state().LowVoltCount, 0);
    }
    // Nothing was kept: the frame after the noise is read on its own.
    send(71);
    EXPECT_EQ(gauge(), (Gauge{0, 0, 0, 0}));
    // Two frames in one read: only the first counts.
    port.inject(batteryFrame(71) + batteryFrame(71));
    EXPECT_EQ(app->state().LowVoltCount, 2);
}

// A read that fails is reported; nothing of the event is evaluated, and the
// bytes it could not take are read with the next event.
TEST_F(BatteryFramesTest, AReadThatFailsIsReportedAndTheFrameIsNotEvaluated) {
    startWith();
    setGauge({1, 1, 1, 1});
    port.failReads(true);
    send(71);
    EXPECT_EQ(mscommErrors(), 1);
    EXPECT_EQ(gauge(), (Gauge{1, 1, 1, 1}));
    EXPECT_EQ(app->state().LowVoltCount, 0);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(powerOff.calls(), 0);

    port.failReads(false);
    send(71);
    EXPECT_EQ(mscommErrors(), 1);
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(gauge(), (Gauge{0, 0, 0, 0}));
    EXPECT_EQ(app->state().LowVoltCount, 1) << "the two frames read at once count as one";
}

TEST_F(BatteryFramesTest, AFailedShutDownFrameIsReportedAndThePowerOffStillFollows) {
    startWith();
    sendTimes(71, 73);
    port.failWrites(true);
    send(71);
    EXPECT_EQ(mscommErrors(), 1);
    EXPECT_EQ(powerOff.calls(), 1);
}

TEST_F(BatteryFramesTest, ARefusedPowerOffIsNotActedOn) {
    startWith();
    powerOff.setResult(false);
    sendTimes(71, 74);
    EXPECT_EQ(powerOff.calls(), 1);
    EXPECT_EQ(mscommErrors(), 0);
    // The next low frame tries again.
    send(71);
    EXPECT_EQ(powerOff.calls(), 2);
}

TEST_F(BatteryFramesTest, TheTerminatePromptCountsAsActivity) {
    startWith();
    loop.runFor(5'000);
    control("fileoutput").setTag("xin");
    send(90);
    EXPECT_EQ(app->state().MenuTime, loop.timeOfDay());
    const double stamped = app->state().MenuTime;
    control("fileoutput").setTag("no");
    loop.runFor(5'000);
    send(90);
    EXPECT_EQ(app->state().MenuTime, stamped);
}

class IdleSwitchOffTest : public BatteryFramesTest {
  protected:
    // Starts the instrument and stamps activity now, `idleMs` before the frame.
    void idleFor(std::uint32_t idleMs) {
        StampActivity(app->state(), loop);
        loop.sleep(idleMs);
    }
};

TEST_F(IdleSwitchOffTest, FiveHundredSecondsShowTheCountdownInsteadOfTheBattery) {
    startWith();
    setGauge({1, 1, 1, 1});
    idleFor(500'000);
    send(71);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：100 秒");
    EXPECT_EQ(gauge(), (Gauge{1, 1, 1, 1}));
    EXPECT_EQ(app->state().LowVoltCount, 0);
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(IdleSwitchOffTest, TheCountdownNumberFollowsTheIdleTime) {
    const struct {
        std::uint32_t idleMs;
        const char* text;  // nullptr: the frame is evaluated
    } cases[] = {
        {480'000, nullptr},
        {480'001, "If unused,shut down.after 119"},
        {599'999, "If unused,shut down.after 0"},
        {600'000, "If unused,shut down.after 0"},
    };
    startWith("显示界面=中文\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idleMs);
        idleFor(c.idleMs);
        send(72);
        EXPECT_EQ(status(), c.text ? c.text : "Charging up for six hours is due to low voltage");
    }
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(IdleSwitchOffTest, AfterSixHundredSecondsTheInstrumentSwitchesOff) {
    startWith();
    app->state().PulseCode = 3;
    idleFor(600'001);
    send(90);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：-1 秒");
    EXPECT_EQ(commandsSent(), std::vector<std::string>{std::string("\x0F\x0E\x07\x03\x0D", 5)});
    EXPECT_EQ(powerOff.calls(), 1);
}

// In the countdown the read only empties the line: one that fails is
// reported, and the countdown and the switch-off go on.
TEST_F(IdleSwitchOffTest, AReadThatFailsInTheCountdownIsReportedAndTheSwitchOffFollows) {
    startWith();
    port.failReads(true);
    idleFor(500'000);
    send(90);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：100 秒");
    EXPECT_EQ(mscommErrors(), 1);
    EXPECT_EQ(powerOff.calls(), 0);
    loop.sleep(100'001);
    send(90);
    EXPECT_EQ(mscommErrors(), 2);
    EXPECT_EQ(powerOff.calls(), 1);
}

TEST_F(IdleSwitchOffTest, NoAutoPowerOffStillCountsDownButNeverSwitchesOff) {
    startWith("自动关机=NO\n");
    idleFor(700'000);
    send(90);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：-100 秒");
    EXPECT_TRUE(commandsSent().empty());
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(IdleSwitchOffTest, TheConfirmPanelHoldsTheIdleSwitchOffBack) {
    startWith();
    control("fileoutput").setVisible(true);
    idleFor(650'000);
    send(90);
    EXPECT_EQ(powerOff.calls(), 0);
}

TEST_F(IdleSwitchOffTest, TheUpKeyRestartsTheIdleTimeAndTheDownKeyDoesNot) {
    startWith();
    idleFor(400'000);
    control("cmdDown").click();
    loop.sleep(100'000);
    send(90);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：100 秒");
    control("cmdUp").click();
    loop.sleep(100'000);
    send(90);
    EXPECT_EQ(status(), "");
}

// Every action that counts as activity restarts the idle time, whichever
// subsystem handles it.
TEST_F(IdleSwitchOffTest, EveryOperatorActionRestartsTheIdleTime) {
    const struct {
        const char* action;
        std::function<void(IdleSwitchOffTest&)> act;
    } cases[] = {
        {"cmdLeft pressed",
         [](auto& t) { t.control("cmdLeft").mouseDown(form::MouseButton::Left, 0, 0); }},
        {"a key on picmain", [](auto& t) { t.control("picmain").keyDown(form::keys::Left); }},
        {"a press on picmain",
         [](auto& t) { t.control("picmain").mouseDown(form::MouseButton::Left, 10, 10); }},
        {"the confirm panel's OK", [](auto& t) { t.control("fileoutputok").click(); }},
    };
    startWith();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        idleFor(400'000);
        c.act(*this);
        loop.sleep(100'000);
        send(90);
        EXPECT_EQ(status(), "");
    }
}

// Left idle across midnight the instrument still switches off: the idle time
// is not a difference of times of day.
TEST_F(IdleSwitchOffTest, IdleAcrossMidnightSwitchesOff) {
    startWith();
    loop.sleep(14 * 3600 * 1000 - 300'000);  // five minutes to midnight
    idleFor(0);
    loop.sleep(500'000);
    ASSERT_LT(loop.timeOfDay(), 3600.0);
    send(90);
    EXPECT_EQ(status(), "长时间不操作，自动关机倒计时：100 秒");
    loop.sleep(100'001);
    send(90);
    EXPECT_EQ(powerOff.calls(), 1);
}

TEST_F(IdleSwitchOffTest, AWrapOfTheTickCountDoesNotEndTheIdleTime) {
    loop.setTickBase(0xFFFF'FFFFu - 100'000);
    startWith();
    idleFor(610'000);
    send(90);
    EXPECT_EQ(powerOff.calls(), 1);
}

}  // namespace
}  // namespace korvan::app::testing
