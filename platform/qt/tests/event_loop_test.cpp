#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "form/form.h"
#include "form/timer.h"
#include "qt/qt_event_loop.h"

namespace korvan::qt {
namespace {

TEST(QtEventLoopTest, PostedEventsRunAtDoEventsInOrder) {
    QtEventLoop loop;
    std::vector<int> ran;
    loop.post([&] { ran.push_back(1); });
    loop.post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    loop.doEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// Runs the loop until the condition holds or a generous bound has passed: a
// loaded machine may run the timers late, never early.
template <typename Condition>
bool runUntil(QtEventLoop& loop, Condition condition, std::uint32_t boundMs = 20000) {
    const std::uint32_t t0 = loop.tickCount();
    while (!condition()) {
        if (static_cast<std::uint32_t>(loop.tickCount() - t0) >= boundMs) return false;
        form::waitMs(loop, 5);
    }
    return true;
}

TEST(QtEventLoopTest, TimersFireEveryIntervalUntilStopped) {
    QtEventLoop loop;
    form::Form main("frmMain");
    auto& timer = main.add<form::Timer>("TimerXin", -1, main, loop);
    int fired = 0;
    std::vector<std::uint32_t> firedAt;
    timer.onTimer = [&] {
        firedAt.push_back(loop.tickCount());
        if (++fired == 3) timer.setInterval(0);
    };
    const std::uint32_t started = loop.tickCount();
    timer.setInterval(20);
    ASSERT_TRUE(runUntil(loop, [&] { return fired == 3; }));
    // The n-th firing comes n intervals after the start or later, never
    // sooner. The gap between two firings can be shorter than the interval: a
    // late firing does not move the schedule of the next. Ticks are whole ms.
    for (std::uint32_t n = 1; n <= 3; ++n)
        EXPECT_GE(static_cast<std::uint32_t>(firedAt[n - 1] - started), 20 * n - 1) << n;
    // Stopped from its own handler: five more intervals bring nothing.
    form::waitMs(loop, 100);
    EXPECT_EQ(fired, 3);

    // A one-shot as the instrument writes them, restarted before it fires: it
    // is due a whole interval after the restart, not after the first start.
    fired = 0;
    std::uint32_t restarted = 0;
    timer.onTimer = [&] {
        timer.setInterval(0);
        ++fired;
        firedAt.push_back(loop.tickCount());
    };
    timer.setInterval(1000);
    form::waitMs(loop, 200);
    ASSERT_EQ(fired, 0) << "a 1000 ms timer fired within the first wait";
    restarted = loop.tickCount();
    timer.setInterval(1000);
    ASSERT_TRUE(runUntil(loop, [&] { return fired == 1; }));
    EXPECT_GE(static_cast<std::uint32_t>(firedAt.back() - restarted), 999u);
    form::waitMs(loop, 50);
    EXPECT_EQ(fired, 1) << "a one-shot fires once";

    form::Timer stranger("other", -1, nullptr, loop);
    loop.stopTimer(stranger);  // never started: nothing happens
}

TEST(QtEventLoopTest, ClocksComeFromTheSystem) {
    QtEventLoop loop;
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    EXPECT_NEAR(loop.timeOfDay(), now, 1.0);
    const form::Date d = loop.today();
    EXPECT_EQ(QDate(d.year, d.month, d.day), QDate::currentDate());
    const std::uint32_t t0 = loop.tickCount();
    loop.sleep(30);
    EXPECT_GE(static_cast<std::uint32_t>(loop.tickCount() - t0), 30u);
}

TEST(QtEventLoopTest, WaitForRunsEventsAndReturnsAfterTheTime) {
    QtEventLoop loop;
    bool ran = false;
    loop.post([&] { ran = true; });
    const std::uint32_t t0 = loop.tickCount();
    loop.waitFor(80);
    EXPECT_TRUE(ran);
    EXPECT_GE(static_cast<std::uint32_t>(loop.tickCount() - t0), 80u);
    loop.waitFor(0);
}

}  // namespace
}  // namespace korvan::qt
