// Opening the panel controller's port with its 11 s retry window, and the
// command frames.

#include "panel/serial_link.h"

#include <gtest/gtest.h>

#include "core/instrument.h"
#include "form/virtual_event_loop.h"
#include "services/fake_serial_port.h"

namespace korvan::app::testing {
namespace {

// Every test starts the virtual loop at a time of day, in seconds, that the constructor takes. The
// default of 10 h is 36000 s, so the 11 s retry window stays far from midnight unless a subclass
// passes another start.
class SerialLinkTest : public ::testing::Test {
  protected:
    explicit SerialLinkTest(double startTimeOfDay = 10 * 3600.0) : loop(startTimeOfDay) {
        // The device name must be set before MSComm1_PortOpen, and the open hands this same name
        // to the port.
        link.setDevice("/dev/ttyPANEL");
    }

    form::VirtualEventLoop loop;
    services::FakeSerialPort port;
    Instrument state;
    // Members are built in the order they are declared, so loop, port and state already exist when
    // the link takes references to them.
    SerialLink link{port, loop, state};
};

TEST_F(SerialLinkTest, OpensAtTheFirstAttempt) {
    EXPECT_TRUE(link.MSComm1_PortOpen());
    EXPECT_EQ(port.openAttempts(), 1);
    EXPECT_EQ(port.device(), "/dev/ttyPANEL");
    // The threshold is 5 bytes. ReceiveEventsReachTheHook shows that 2 bytes raise no event and
    // the fifth byte raises one.
    EXPECT_EQ(port.receiveThreshold(), 5);
    EXPECT_LT(loop.nowMs(), 5u);
}

TEST_F(SerialLinkTest, KeepsTryingForElevenSecondsLettingEventsRun) {
    // With a million failures queued, every attempt inside the window fails.
    port.failNextOpens(1'000'000);
    int eventsRun = 0;
    // Ten events at 1 s steps all fall inside the window. Counting 10 of them shows that the loop
    // runs events between open attempts.
    for (int ms = 1000; ms <= 10000; ms += 1000) loop.at(ms, [&] { ++eventsRun; });
    EXPECT_FALSE(link.MSComm1_PortOpen());
    // Virtual time ends between 11000 and 11100 ms, so the window closes just after 11 s.
    EXPECT_GT(loop.nowMs(), 11000u);
    EXPECT_LT(loop.nowMs(), 11100u);
    EXPECT_EQ(eventsRun, 10);
    EXPECT_GT(port.openAttempts(), 100);
    EXPECT_FALSE(link.lastError().empty());
}

TEST_F(SerialLinkTest, SucceedsOnALaterAttempt) {
    // 300 failures mean the 301st attempt opens the port, still before 11 s have passed.
    port.failNextOpens(300);
    EXPECT_TRUE(link.MSComm1_PortOpen());
    EXPECT_EQ(port.openAttempts(), 301);
    EXPECT_TRUE(port.isOpen());
    EXPECT_LT(loop.nowMs(), 11000u);
}

TEST_F(SerialLinkTest, ReceiveEventsReachTheHook) {
    int comms = 0;
    link.onComm = [&] { ++comms; };
    ASSERT_TRUE(link.MSComm1_PortOpen());
    port.inject("\x0F\x0E");
    EXPECT_EQ(comms, 0);
    port.inject(std::string("\x0C\x4E\x0D", 3));
    EXPECT_EQ(comms, 1);
}

TEST_F(SerialLinkTest, CommandFrameCarriesCodeAndPulseCode) {
    ASSERT_TRUE(link.MSComm1_PortOpen());
    // PulseCode is read when each command is sent. The two frames share their first two and last
    // bytes, and carry the code and then the current PulseCode in the middle.
    state.PulseCode = 2;
    EXPECT_TRUE(link.SendPanelCommand(0x0C));
    state.PulseCode = 7;
    EXPECT_TRUE(link.SendPanelCommand(0x07));
    ASSERT_EQ(port.writes().size(), 2u);
    EXPECT_EQ(port.writes()[0], std::string("\x0F\x0E\x0C\x02\x0D", 5));
    EXPECT_EQ(port.writes()[1], std::string("\x0F\x0E\x07\x07\x0D", 5));
}

TEST_F(SerialLinkTest, CommandOnAClosedOrFailingPortReportsFailure) {
    // A link that was never opened fails the send before any write.
    EXPECT_FALSE(link.SendPanelCommand(0x0C));
    ASSERT_TRUE(link.MSComm1_PortOpen());
    port.failWrites(true);
    EXPECT_FALSE(link.SendPanelCommand(0x0C));
    EXPECT_TRUE(port.writes().empty());
}

// Started five seconds before midnight: the time of day starts again at 0
// inside the window, which must still close after eleven seconds.
class SerialLinkAtMidnightTest : public SerialLinkTest {
  protected:
    // 86400 − 5 s puts the time of day at 0 five seconds into the window. The window must still
    // end between 11000 and 11100 ms of loop time.
    SerialLinkAtMidnightTest() : SerialLinkTest(86400.0 - 5) {}
};

TEST_F(SerialLinkAtMidnightTest, WindowClosesAcrossMidnight) {
    port.failNextOpens(1'000'000);
    EXPECT_FALSE(link.MSComm1_PortOpen());
    EXPECT_GT(loop.nowMs(), 11000u);
    EXPECT_LT(loop.nowMs(), 11100u);
}

}  // namespace
}  // namespace korvan::app::testing
