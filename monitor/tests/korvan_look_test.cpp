// korvanlook on the virtual loop: the tick and IdleCheck, the receive handler,
// the low-battery count-down, where the idle time comes from, letting go of
// the port for the application (by its window or its process), and the
// shut-down path.

#include "korvan_look.h"

#include <gtest/gtest.h>

#include "look_fixture.h"
#include "look_state.h"

namespace korvan::look::testing {
namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(KorvanLook, StartsHiddenAndOpensThePortAtTheFirstTick) {
    LookFixture f;
    EXPECT_FALSE(f.windowShown());
    EXPECT_EQ(f.tag(), "0");
    EXPECT_EQ(f.look.window().Timer1.interval(), TickMs);
    EXPECT_EQ(f.look.window().form().caption(), "电池电压检测");
    EXPECT_FALSE(f.port.isOpen());

    f.runToFirstTick();
    EXPECT_TRUE(f.port.isOpen());
    EXPECT_EQ(f.port.device(), "/dev/ttyS1");
    EXPECT_EQ(f.port.receiveThreshold(), 1);
    EXPECT_EQ(f.look.window().Text1.text(), "mscomm1.CommPort= /dev/ttyS1 打开成功 ");
    EXPECT_FALSE(f.windowShown());

    // A busy port is tried again at the next tick, and each attempt is logged.
    LookFixture busy;
    busy.port.failNextOpens(1);
    busy.runToFirstTick();
    EXPECT_FALSE(busy.port.isOpen());
    busy.loop.runFor(TickMs);
    EXPECT_TRUE(busy.port.isOpen());
    EXPECT_EQ(busy.port.openAttempts(), 2);
}

TEST(KorvanLook, LowFrameWarnsWithTheMinutesLeftAndShowsTheWindow) {
    LookFixture f;
    f.runToFirstTick();
    f.receive(batteryFrame(69));
    EXPECT_TRUE(f.look.lowVoltage());
    EXPECT_TRUE(f.windowShown());
    EXPECT_EQ(f.status(), "电池电压为69,电压太低，请充电6个小时。4分钟后自动关机！  10:00:30");

    // Below 72 is low; 72 and 73 only report the level; above 73 all is well.
    const struct {
        int level;
        bool low;
        const char* status;
    } levels[] = {
        {71, true, "电池电压为71,电压太低，请充电6个小时。4分钟后自动关机！  10:00:30"},
        {72, false, "当前电池电压电压72"},
        {73, false, "当前电池电压电压73"},
        {74, false, "电池电压为74 , 10:00:30"},
    };
    for (const auto& c : levels) {
        SCOPED_TRACE(c.level);
        LookFixture at;
        at.runToFirstTick();
        at.receive(batteryFrame(c.level));
        EXPECT_EQ(at.status(), c.status);
        EXPECT_EQ(at.look.lowVoltage(), c.low);
        EXPECT_EQ(at.windowShown(), c.low);
    }
}

TEST(KorvanLook, CountDownReachesMinusSevenAndShutsDown) {
    LookFixture f;
    f.runToFirstTick();
    f.receive(batteryFrame(69));
    // The warning's minutes follow the tag: 4 at 0, then 3, 3, 2, 2, 1, 1.
    const int minutes[] = {3, 3, 2, 2, 1, 1};
    for (int tick = 1; tick <= 6; ++tick) {
        f.loop.runFor(TickMs);
        ASSERT_EQ(f.tag(), std::to_string(-tick));
        f.receive(batteryFrame(69));
        EXPECT_NE(f.status().find("。" + std::to_string(minutes[tick - 1]) + "分钟后"),
                  std::string::npos)
            << f.status();
        ASSERT_EQ(f.powerOff.calls(), 0);
        ASSERT_EQ(f.shutDownFrames(), 0);
    }
    f.loop.runFor(TickMs);
    EXPECT_EQ(f.tag(), "-7");
    EXPECT_EQ(f.shutDownFrames(), 3);
    EXPECT_EQ(f.powerOff.calls(), 1);
    EXPECT_EQ(f.endCalls, 1);
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_TRUE(startsWith(f.look.window().form().caption(), "计算机自动关机2026-12-13 10:04:"))
        << f.look.window().form().caption();
    // Nothing runs after the end.
    f.loop.runFor(3 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 1);
}

TEST(KorvanLook, GoodFrameEndsTheCountDownOnceItReachesTheFrontOfTheBuffer) {
    LookFixture f;
    f.runToFirstTick();
    f.receive(batteryFrame(69));
    f.loop.runFor(TickMs);
    ASSERT_EQ(f.tag(), "-1");
    // The low frame stays at the front of RxHex, evaluated again at each
    // byte, until the text grows past 30 characters and moves on.
    for (int frame = 0; frame < 4; ++frame) f.receive(batteryFrame(78));
    EXPECT_FALSE(f.look.lowVoltage());
    EXPECT_EQ(f.tag(), "0");
    EXPECT_FALSE(f.windowShown());
    EXPECT_EQ(f.look.window().Text1.text().find("0F0E0C45"), std::string::npos);
    EXPECT_TRUE(startsWith(f.status(), "电池电压为78 , 10:01:")) << f.status();
}

TEST(KorvanLook, FrameHalfAByteOffIsNotTaken) {
    LookFixture f;
    f.runToFirstTick();
    const std::string statusBefore = f.status();
    // A0 F0 E0 C4 50 D0: the hex text holds "0F0E0C450D" from its second digit.
    f.receive(std::string{'\xA0', '\xF0', '\xE0', '\xC4', '\x50', '\xD0'});
    EXPECT_FALSE(f.look.lowVoltage());
    EXPECT_FALSE(f.windowShown());
    EXPECT_EQ(f.status(), statusBefore);
    f.loop.runFor(5 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 0);
    EXPECT_EQ(f.tag(), "0");
    // The next real frame is read as it is.
    f.receive(batteryFrame(80));
    EXPECT_EQ(f.status().substr(0, 17), "电池电压为80");
}

TEST(KorvanLook, NoiseWithoutAFrameStartDoesNotPileUp) {
    LookFixture f;
    f.runToFirstTick();
    f.port.inject(std::string(5000, '\x55'));
    EXPECT_LE(f.look.rxHex().text().size(), 200u);
    f.receive(batteryFrame(69));
    EXPECT_TRUE(f.look.lowVoltage());
}

TEST(KorvanLook, AFailingReadEndsOnlyThatReceiveEvent) {
    LookFixture f;
    f.runToFirstTick();
    const std::string before = f.status();
    f.port.failReads(true);
    EXPECT_NO_THROW(f.port.inject(batteryFrame(69)));
    EXPECT_FALSE(f.look.lowVoltage());
    EXPECT_EQ(f.status(), before);

    // The line recovers: the waiting frame is read with the next event.
    f.port.failReads(false);
    f.port.inject(std::string_view("\x00", 1));
    EXPECT_TRUE(f.look.lowVoltage());
    EXPECT_EQ(f.status().substr(0, 17), "电池电压为69");
}

TEST(KorvanLook, IdleCountdownFromFiveMinutesAndShutDownAtTheFirstTickAfterTen) {
    LookFixture f;
    f.runToFirstTick();          // the port was closed until now: that counts as use
    f.loop.runFor(10 * TickMs);  // 300 s after the first tick: not yet beyond
    EXPECT_FALSE(f.windowShown());
    f.loop.runFor(TickMs);
    EXPECT_TRUE(f.windowShown());
    EXPECT_EQ(f.status(), "计算机长时间无人操作，进入自动关机倒计时：270 秒");
    // 600 s exactly is not beyond; the tick after is.
    f.loop.runFor(9 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 0);
    EXPECT_EQ(f.status(), "计算机长时间无人操作，进入自动关机倒计时：0 秒");
    f.loop.runFor(TickMs);
    EXPECT_EQ(f.powerOff.calls(), 1);
    EXPECT_EQ(f.shutDownFrames(), 3);
    EXPECT_EQ(f.endCalls, 1);
}

TEST(KorvanLook, IdleAcrossMidnightStillShutsDown) {
    LookFixture f(23 * 3600.0 + 55 * 60);
    f.runToFirstTick();
    EXPECT_TRUE(f.loop.runUntil([&] { return f.powerOff.calls() > 0; }, 12 * 60'000));
    EXPECT_LT(f.loop.timeOfDay(), 3600.0);  // it is after midnight now
    EXPECT_EQ(f.shutDownFrames(), 3);
}

TEST(KorvanLook, ThePointerTellsWhereItCanBeReadAndTheSessionIsNotAsked) {
    LookFixture f;
    f.sessionIdle.inUse();
    f.runToFirstTick();
    f.loop.runFor(20 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 0);
    f.loop.runFor(TickMs);
    EXPECT_EQ(f.powerOff.calls(), 1);
    EXPECT_EQ(f.sessionIdle.queries(), 0);
}

// Where the pointer cannot be read, the session tells: unused from the
// first tick on.
void sessionIdleFromFirstTick(LookFixture& f) {
    f.pointer.moveTo(std::nullopt);
    f.runToFirstTick();
    f.sessionIdle.idleFromNow();
}

TEST(KorvanLook, OnlyTheSessionTellsTheIdleTime) {
    // Idle from the first tick on: countdown beyond 300 s, shut-down beyond
    // 600 s, at the same ticks as with the pointer.
    LookFixture idle;
    sessionIdleFromFirstTick(idle);
    idle.loop.runFor(10 * TickMs);
    EXPECT_FALSE(idle.windowShown());
    idle.loop.runFor(TickMs);
    EXPECT_TRUE(idle.windowShown());
    EXPECT_EQ(idle.status(), "计算机长时间无人操作，进入自动关机倒计时：270 秒");
    idle.loop.runFor(9 * TickMs);
    EXPECT_EQ(idle.powerOff.calls(), 0);
    idle.loop.runFor(TickMs);
    EXPECT_EQ(idle.powerOff.calls(), 1);
    EXPECT_EQ(idle.shutDownFrames(), 3);

    // In use as the session says: never idle.
    LookFixture used;
    used.pointer.moveTo(std::nullopt);
    used.sessionIdle.inUse();
    used.runToFirstTick();
    used.loop.runFor(40 * TickMs);
    EXPECT_EQ(used.powerOff.calls(), 0);
    EXPECT_FALSE(used.windowShown());
    EXPECT_GT(used.sessionIdle.queries(), 40);

    // A press on the window after the session went idle is the later use.
    LookFixture pressed;
    sessionIdleFromFirstTick(pressed);
    pressed.loop.runFor(8 * TickMs);
    pressed.look.window().form().mouseDown(form::MouseButton::Left, 10, 10);
    // 600 s after the press at the 28th tick after the first, beyond at the 29th.
    pressed.loop.runFor(20 * TickMs);
    EXPECT_EQ(pressed.powerOff.calls(), 0);
    pressed.loop.runFor(TickMs);
    EXPECT_EQ(pressed.powerOff.calls(), 1);
}

TEST(KorvanLook, WhereNothingTellsNoIdleTimeCounts) {
    LookFixture f;
    f.pointer.moveTo(std::nullopt);
    f.runToFirstTick();
    f.loop.runFor(60 * TickMs);  // half an hour
    EXPECT_EQ(f.powerOff.calls(), 0);
    EXPECT_FALSE(f.windowShown());
    EXPECT_LT(f.look.idleSeconds(), TickMs / 1000.0);

    // The session told, then could tell no more (logind went away): its idle
    // time ends there and none counts after.
    LookFixture lost;
    sessionIdleFromFirstTick(lost);
    lost.loop.runFor(15 * TickMs);
    ASSERT_TRUE(lost.windowShown());
    lost.sessionIdle.unknown();
    lost.loop.runFor(40 * TickMs);
    EXPECT_EQ(lost.powerOff.calls(), 0);
}

TEST(KorvanLook, TicksAreCountedAtTheConfiguredPeriod) {
    LookFixture f(10 * 3600.0, 500);
    EXPECT_EQ(f.look.window().Timer1.interval(), 500);
    EXPECT_EQ(f.look.ticks(), 0);
    f.loop.runFor(500);
    f.loop.doEvents();
    EXPECT_EQ(f.look.ticks(), 1);
    EXPECT_TRUE(f.port.isOpen());
    f.loop.runFor(1500);
    EXPECT_EQ(f.look.ticks(), 4);
    // Ended: no tick any more.
    f.look.window().Command1.click();
    f.loop.runFor(5000);
    EXPECT_EQ(f.look.ticks(), 4);
}

TEST(KorvanLook, ActivityRestartsTheIdleTime) {
    const struct {
        const char* what;
        std::function<void(LookFixture&)> act;
        bool restarts;
    } cases[] = {
        {"pointer moved 11 pixels",
         [](LookFixture& f) {
             f.pointer.moveTo(services::ScreenPoint{6, 5});
         },
         true},
        {"pointer moved 10 pixels",
         [](LookFixture& f) {
             f.pointer.moveTo(services::ScreenPoint{5, 5});
         },
         false},
        // Nothing else tells either: no idle time counts from then on.
        {"pointer unreadable, no session idle time",
         [](LookFixture& f) { f.pointer.moveTo(std::nullopt); }, true},
        {"press on the window",
         [](LookFixture& f) { f.look.window().form().mouseDown(form::MouseButton::Left, 10, 10); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookFixture f;
        f.runToFirstTick();
        f.loop.runFor(8 * TickMs);
        c.act(f);
        f.loop.runFor(TickMs);
        if (c.what == std::string("pointer moved 11 pixels")) {
            EXPECT_EQ(f.status(), "mouse move to 6 , 5,           2026-12-13 10:05:00");
        }
        // 660 s after the first tick, 390 s after the action.
        f.loop.runFor(13 * TickMs);
        EXPECT_EQ(f.powerOff.calls(), c.restarts ? 0 : 1);
    }
}

TEST(KorvanLook, LetsGoOfThePortWhileTheApplicationRunsAndTakesItBack) {
    // The application is seen by its window where the monitor sees windows,
    // and by its process where it does not (a Wayland session).
    const struct {
        const char* what;
        std::function<void(LookFixture&)> start;
        std::function<void(LookFixture&)> stop;
    } cases[] = {
        {"by its window", [](LookFixture& f) { f.windows.open("KORVAN200"); },
         [](LookFixture& f) { f.windows.close("KORVAN200"); }},
        {"by its process, with no window", [](LookFixture& f) { f.programs.start("korvanscan"); },
         [](LookFixture& f) { f.programs.stop("korvanscan"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookFixture f;
        f.runToFirstTick();
        f.receive(batteryFrame(69));
        ASSERT_TRUE(f.windowShown());

        // Seen at the next frame...
        c.start(f);
        f.receive(batteryFrame(69));
        EXPECT_FALSE(f.port.isOpen());
        EXPECT_EQ(f.status(), "KORVAN200 正在运行");
        EXPECT_FALSE(f.windowShown());
        EXPECT_FALSE(f.look.lowVoltage());
        EXPECT_EQ(f.tag(), "0");
        EXPECT_EQ(f.look.window().Text1.text(), "");

        // ...and while it runs the port stays closed and nobody is idle; the
        // ticks still come.
        const int attempts = f.port.openAttempts();
        const long ticks = f.look.ticks();
        f.loop.runFor(40 * TickMs);
        EXPECT_EQ(f.port.openAttempts(), attempts);
        EXPECT_EQ(f.powerOff.calls(), 0);
        EXPECT_EQ(f.look.ticks(), ticks + 40);

        // The application has ended: the next tick takes the port again.
        c.stop(f);
        f.loop.runFor(TickMs);
        EXPECT_TRUE(f.port.isOpen());

        // Seen at a tick as well, with no frame at all.
        c.start(f);
        f.loop.runFor(TickMs);
        EXPECT_FALSE(f.port.isOpen());
        EXPECT_EQ(f.status(), "KORVAN200 正在运行");
    }
}

TEST(KorvanLook, ATerminalsProcessIsNotTheApplication) {
    LookFixture f;
    f.runToFirstTick();
    f.programs.start("sscom32");
    f.loop.runFor(TickMs);
    f.receive(batteryFrame(80));
    EXPECT_TRUE(f.port.isOpen());
}

TEST(KorvanLook, LetsGoOfThePortForASerialTerminalAtAFrame) {
    LookFixture f;
    f.runToFirstTick();
    f.windows.open("sscom32");
    f.receive(batteryFrame(80));
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_EQ(f.status(), "sscom32 正在运行");
}

TEST(KorvanLook, RefusedShutDownIsShownAndTheMonitorKeepsRunning) {
    LookFixture f;
    f.powerOff.setResult(false);
    f.runToFirstTick();
    // Idle beyond 600 s at the 21st tick after the first: one request.
    f.loop.runFor(20 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 0);
    f.loop.runFor(TickMs);
    EXPECT_EQ(f.powerOff.calls(), 1);
    EXPECT_EQ(f.look.window().form().caption(), "无法关闭计算机");
    EXPECT_EQ(f.endCalls, 0);
    EXPECT_TRUE(f.port.isOpen());
    EXPECT_TRUE(f.look.window().Timer1.running());
    // Still idle: each tick asks once more, one request at a time.
    f.loop.runFor(2 * TickMs);
    EXPECT_EQ(f.powerOff.calls(), 3);
    EXPECT_EQ(f.shutDownFrames(), 9);
}

TEST(KorvanLook, ShutDownWaitsForThePortThenSendsThreeFrames) {
    LookFixture f;
    f.port.failNextOpens(25);
    f.look.Form_QueryUnload(ShutDownCancelValue, 1);
    EXPECT_EQ(f.status(), "串口被其他程序打开，请关闭该程序");
    EXPECT_EQ(f.port.openAttempts(), 26);
    ASSERT_EQ(f.port.writes().size(), 3u);
    EXPECT_EQ(f.shutDownFrames(), 3);
    EXPECT_EQ(f.powerOff.calls(), 1);
    EXPECT_EQ(f.endCalls, 1);
}

TEST(KorvanLook, OtherWaysOutEndTheProgramWithoutPowerOff) {
    LookFixture closeButton;
    closeButton.look.window().Command1.click();
    EXPECT_EQ(closeButton.endCalls, 1);

    // Only the private cancel value 100 takes the shut-down path.
    LookFixture unload, unload1, unload99, unload101;
    unload.look.Form_QueryUnload(0, 0);
    unload1.look.Form_QueryUnload(1, 0);
    unload99.look.Form_QueryUnload(99, 0);
    unload101.look.Form_QueryUnload(101, 0);

    for (LookFixture* f : {&closeButton, &unload, &unload1, &unload99, &unload101}) {
        EXPECT_EQ(f->endCalls, 1);
        EXPECT_EQ(f->powerOff.calls(), 0);
        EXPECT_TRUE(f->port.writes().empty());
        EXPECT_FALSE(f->look.window().Timer1.running());
    }
}

TEST(KorvanLook, LogTextStaysBoundedWhileFramesKeepComing) {
    LookFixture f;
    f.runToFirstTick();
    // Level 72 neither warns nor clears the log.
    for (int i = 0; i < 2000; ++i) f.receive(batteryFrame(72));
    EXPECT_EQ(f.look.window().Text1.text().size(), 32u * 1024);
    EXPECT_NE(f.look.window().Text1.text().find("0F0E0C480D"), std::string::npos);
}

TEST(KorvanLook, LogTextIsCutOnWholeCharacters) {
    LookFixture f;
    f.runToFirstTick();
    // Frames add hex text of changing lengths, ticks add Chinese (three bytes a
    // character), so the cut at 32 KiB falls now and then inside a character.
    // It then moves to the next whole one: at most two bytes fewer.
    for (int i = 0; i < 600; ++i) {
        f.receive(batteryFrame(72));
        f.pointer.moveTo(services::ScreenPoint{20 * (i % 2), 0});  // in use: no shut-down
        f.loop.runFor(TickMs);
        const std::string& log = f.look.window().Text1.text();
        if (log.size() < 32u * 1024 - 2) continue;
        ASSERT_LE(log.size(), 32u * 1024) << "at step " << i;
        ASSERT_NE(static_cast<unsigned char>(log.front()) & 0xC0, 0x80) << "at step " << i;
    }
    EXPECT_EQ(f.powerOff.calls(), 0);
}

TEST(LookState, AnswersTheMonitorsStateWithWholeIdleSeconds) {
    LookFixture f;
    f.runToFirstTick();  // the port was closed: the tick counts as use, then opens it
    f.loop.runFor(20'700);
    const LookState state(f.look, f.port);
    EXPECT_EQ(state.stateJson("IdleSeconds"), "20");  // 20.7 s, whole seconds
    EXPECT_EQ(state.stateJson("PortOpen"), "true");
    EXPECT_EQ(state.stateJson("LowVoltage"), "false");
    EXPECT_EQ(state.stateJson("Ended"), "false");
    EXPECT_EQ(state.stateJson("Ticks"), "1");
    EXPECT_EQ(state.stateJson("NoSuchName"), std::nullopt);
}

}  // namespace
}  // namespace korvan::look::testing
