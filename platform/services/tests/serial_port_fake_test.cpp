// Serial settings text and the fake serial port used by the application's tests.

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/fake_serial_port.h"
#include "services/serial_settings.h"

namespace korvan::services {
namespace {

// Fields may be padded with blanks, and parity letters match in either case. Baud rates from 50 to
// 4000000 inclusive are accepted, as the two end cases show.
TEST(SerialSettings, ParsesValidTexts) {
    const struct {
        const char* text;
        SerialSettings expected;
    } cases[] = {
        {"9600,N,8,1", {9600, Parity::None, 8, 1}},
        {" 19200 , e , 7 , 2 ", {19200, Parity::Even, 7, 2}},
        {"115200,O,5,1", {115200, Parity::Odd, 5, 1}},
        // The ends of each range.
        {"50,N,8,1", {50, Parity::None, 8, 1}},
        {"4000000,N,8,2", {4'000'000, Parity::None, 8, 2}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSerialSettings(c.text);
        // ASSERT leaves the test before std::get could throw bad_variant_access on the wrong
        // alternative.
        ASSERT_TRUE(std::holds_alternative<SerialSettings>(parsed)) << c.text;
        EXPECT_EQ(std::get<SerialSettings>(parsed), c.expected) << c.text;
    }
}

// A failure comes back as text in the variant's string alternative, and each case only asks that
// the text name the field at fault. A wrong field count says "expected"; an overflowing rate, a
// leading minus and trailing letters are all reported under "baud".
TEST(SerialSettings, RejectsBadTextsWithAClearMessage) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"", "expected"},
        {"9600,N,8", "expected"},
        {"9600,N,8,1,0", "expected"},
        {"fast,N,8,1", "baud"},
        {"9600x,N,8,1", "baud"},
        {"0,N,8,1", "baud"},
        {"49,N,8,1", "baud"},
        {"4000001,N,8,1", "baud"},
        {"-9600,N,8,1", "baud"},
        {"99999999999,N,8,1", "baud"},
        {"9600,X,8,1", "parity"},
        {"9600,,8,1", "parity"},
        {"9600,N,9,1", "data bits"},
        {"9600,N,4,1", "data bits"},
        {"9600,N,8,1.5", "stop bits"},
        {"9600,N,8,3", "stop bits"},
        {"9600,N,8,0", "stop bits"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSerialSettings(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_NE(std::get<std::string>(parsed).find(c.mentions), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

// failNextOpens(2) makes only the next two opens fail. openAttempts counts the failed opens too,
// so 2 + 1 = 3.
TEST(FakeSerialPort, FailsTheFirstOpensThenOpens) {
    FakeSerialPort port;
    port.failNextOpens(2);
    EXPECT_FALSE(port.open("/dev/ttyS1", "9600,N,8,1"));
    EXPECT_FALSE(port.errorString().empty());
    EXPECT_FALSE(port.open("/dev/ttyS1", "9600,N,8,1"));
    EXPECT_TRUE(port.open("/dev/ttyS1", "9600,N,8,1"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.openAttempts(), 3);
    EXPECT_EQ(port.device(), "/dev/ttyS1");
}

// The fake parses the settings text too, so bad text fails with the parser's message and the port
// stays closed.
TEST(FakeSerialPort, RejectsBadSettings) {
    FakeSerialPort port;
    EXPECT_FALSE(port.open("/dev/ttyS1", "9600,Q,8,1"));
    EXPECT_NE(port.errorString().find("parity"), std::string::npos);
    EXPECT_FALSE(port.isOpen());
}

// A write on a closed port and a write while failWrites is set are both left out of writes(). That
// leaves only the one accepted chunk, with its NUL byte intact.
TEST(FakeSerialPort, RecordsWritesAndRefusesThemWhenClosedOrFailing) {
    FakeSerialPort port;
    EXPECT_FALSE(port.write("x"));
    ASSERT_TRUE(port.open("/dev/ttyS1", "9600,N,8,1"));
    EXPECT_TRUE(port.write(std::string("\x0F\x0E\x07\x00\x0D", 5)));
    port.failWrites(true);
    EXPECT_FALSE(port.write("lost"));
    ASSERT_EQ(port.writes().size(), 1u);
    EXPECT_EQ(port.writes()[0], std::string("\x0F\x0E\x07\x00\x0D", 5));
}

// A failing readAll throws instead of returning partial data, and the three injected bytes stay
// queued for the next read that succeeds.
TEST(FakeSerialPort, AFailingReadThrowsAndLeavesTheBytesWaiting) {
    FakeSerialPort port;
    ASSERT_TRUE(port.open("/dev/ttyS1", "9600,N,8,1"));
    port.inject("abc");
    port.failReads(true);
    EXPECT_THROW(port.readAll(), std::runtime_error);
    EXPECT_EQ(port.bytesWaiting(), 3);
    port.failReads(false);
    EXPECT_EQ(port.readAll(), "abc");
    EXPECT_EQ(port.bytesWaiting(), 0);
}

// inject stands in for bytes arriving, and onReceive runs from inside inject once at least the
// threshold is waiting. Two bytes stay quiet; 2 + 3 = 5 fires once, and the handler drains all
// five.
TEST(FakeSerialPort, RaisesReceiveAtThresholdOnly) {
    FakeSerialPort port;
    ASSERT_TRUE(port.open("/dev/ttyS1", "9600,N,8,1"));
    port.setReceiveThreshold(5);
    std::vector<std::string> received;
    port.onReceive = [&] { received.push_back(port.readAll()); };

    port.inject("\x0F\x0E");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(port.bytesWaiting(), 2);
    port.inject(std::string("\x0C\x4E\x0D", 3));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::string("\x0F\x0E\x0C\x4E\x0D", 5));
    EXPECT_EQ(port.bytesWaiting(), 0);

    port.setReceiveThreshold(0);
    port.inject("12345678");
    EXPECT_EQ(received.size(), 1u) << "threshold 0 turns the event off";

    // After close, bytesWaiting reads 0 even though eight bytes were left unread at threshold 0,
    // and a later inject adds nothing.
    port.close();
    port.setReceiveThreshold(1);
    port.inject("x");
    EXPECT_EQ(port.bytesWaiting(), 0) << "a closed port receives nothing";
    EXPECT_EQ(received.size(), 1u);
}

// Clearing onReceive from inside the handler must not disturb the call in progress. The second
// inject then finds no handler, so calls stays at 1.
TEST(FakeSerialPort, HandlerMayReplaceItself) {
    FakeSerialPort port;
    ASSERT_TRUE(port.open("/dev/ttyS1", "9600,N,8,1"));
    port.setReceiveThreshold(1);
    int calls = 0;
    port.onReceive = [&] {
        ++calls;
        port.readAll();
        port.onReceive = nullptr;
    };
    port.inject("a");
    port.inject("b");
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace korvan::services
