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

TEST(QtEventLoopTest, TimersFireEveryIntervalUntilStopped) {
    QtEventLoop loop;
    form::Form main("frmMain");
    auto& timer = main.add<form::Timer>("TimerXin", -1, main, loop);
    int fired = 0;
    timer.onTimer = [&] {
        if (++fired == 3) timer.setInterval(0);
    };
    timer.setInterval(20);
    form::waitMs(loop, 500);
    EXPECT_EQ(fired, 3);

    // A one-shot as the instrument writes them, restarted before it fires.
    fired = 0;
    timer.onTimer = [&] {
        timer.setInterval(0);
        ++fired;
    };
    timer.setInterval(300);
    form::waitMs(loop, 200);
    timer.setInterval(300);  // restarts: not due 300 ms after the first start
    form::waitMs(loop, 200);
    EXPECT_EQ(fired, 0);
    form::waitMs(loop, 300);
    EXPECT_EQ(fired, 1);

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
