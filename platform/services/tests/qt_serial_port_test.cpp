// The Qt serial port against a real pseudo-terminal: the test holds the
// master side, the port opens the slave through a symbolic link, as it opens
// the simulator's panel controller.

#include "services/qt/qt_serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "test_support/temp_folder.h"

namespace korvan::services {
namespace {

class PseudoTerminal {
  public:
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slavePath_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    // The far end hangs up.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    int master() const { return master_; }

    void send(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What arrives at the master within a few seconds, until `count` bytes.
    std::string receive(std::size_t count) const {
        std::string bytes;
        const QDeadlineTimer deadline(5000);
        while (bytes.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            pollfd waiting{master_, POLLIN, 0};
            if (::poll(&waiting, 1, 10) != 1) continue;
            char buffer[256];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

  private:
    int master_;
    std::string slavePath_;
};

// Lets the Qt event loop run until `done` holds or a generous time has passed.
bool runEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class QtSerialPortOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        link_ = folder_.file("panel");
        std::filesystem::create_symlink(pty_.slavePath(), link_);
    }

    test_support::TempFolder folder_;
    PseudoTerminal pty_;
    std::string link_;
    QtSerialPort port_;
};

// Bytes that a cooked terminal would change or act on: CR, LF, NUL, ^C, ^S,
// ^Q, DEL and bytes with the top bit set.
const std::string kAwkwardBytes("\x0F\x0E\x07\x03\x0D\n\r\x00\x11\x13\x7F\xFF\x80", 13);

TEST_F(QtSerialPortOnPty, OpensThroughSymlinkAndWritesBytesUnchanged) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    EXPECT_TRUE(port_.isOpen());
    ASSERT_TRUE(port_.write(kAwkwardBytes));
    EXPECT_EQ(pty_.receive(kAwkwardBytes.size()), kAwkwardBytes);
}

TEST_F(QtSerialPortOnPty, RaisesReceiveOnceThresholdIsWaiting) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    port_.setReceiveThreshold(5);
    std::vector<std::size_t> waitingAtEvent;
    std::string received;
    port_.onReceive = [&] {
        waitingAtEvent.push_back(static_cast<std::size_t>(port_.bytesWaiting()));
        received += port_.readAll();
    };

    pty_.send(kAwkwardBytes.substr(0, 3));
    ASSERT_TRUE(runEventsUntil([&] { return port_.bytesWaiting() == 3; }));
    EXPECT_TRUE(waitingAtEvent.empty()) << "3 bytes are below the threshold";

    // The rest may arrive in more than one notification; all of it comes.
    pty_.send(kAwkwardBytes.substr(3));
    ASSERT_TRUE(runEventsUntil(
        [&] { return received.size() + port_.bytesWaiting() >= kAwkwardBytes.size(); }));
    received += port_.readAll();
    EXPECT_EQ(received, kAwkwardBytes);
    ASSERT_FALSE(waitingAtEvent.empty());
    for (const std::size_t waiting : waitingAtEvent) EXPECT_GE(waiting, 5u);
}

TEST_F(QtSerialPortOnPty, RaisesReceiveWhenExactlyTheThresholdIsWaiting) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    port_.setReceiveThreshold(5);
    std::vector<std::size_t> waitingAtEvent;
    port_.onReceive = [&] {
        waitingAtEvent.push_back(static_cast<std::size_t>(port_.bytesWaiting()));
    };
    pty_.send("abcd");
    ASSERT_TRUE(runEventsUntil([&] { return port_.bytesWaiting() == 4; }));
    EXPECT_TRUE(waitingAtEvent.empty()) << "4 bytes are one below the threshold";
    pty_.send("e");
    ASSERT_TRUE(runEventsUntil([&] { return !waitingAtEvent.empty(); }))
        << "5 bytes are the threshold";
    EXPECT_EQ(waitingAtEvent.front(), 5u);
}

// Speed and stop bits reach the device. Parity and character size cannot:
// the kernel keeps every pseudo-terminal at 8 bits without parity, and the
// port accepts such settings on a pty rather than refuse to open.
TEST_F(QtSerialPortOnPty, AppliesLineSettingsToTheDevice) {
    const struct {
        const char* settings;
        speed_t speed;
        bool twoStopBits;
    } cases[] = {
        {"9600,N,8,1", B9600, false},
        {"19200,E,7,2", B19200, true},
        {"115200,O,5,1", B115200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(port_.open(link_, c.settings)) << port_.errorString();
        termios line{};
        ASSERT_EQ(::tcgetattr(pty_.master(), &line), 0);
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(line.c_cflag & PARENB, 0u);
        EXPECT_EQ(line.c_iflag & (PARMRK | INPCK | ISTRIP | ICRNL | IXON), 0u)
            << "bytes pass unchanged";
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw line";
        port_.close();
        EXPECT_FALSE(port_.isOpen());
    }
}

TEST_F(QtSerialPortOnPty, BadSettingsFailBeforeTouchingTheDevice) {
    EXPECT_FALSE(port_.open(link_, "9600,N,9,1"));
    EXPECT_FALSE(port_.isOpen());
    EXPECT_NE(port_.errorString().find("data bits"), std::string::npos) << port_.errorString();
}

TEST_F(QtSerialPortOnPty, ReopensAfterClose) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    port_.close();
    EXPECT_FALSE(port_.write("x")) << "closed port";
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    ASSERT_TRUE(port_.write("again"));
    EXPECT_EQ(pty_.receive(5), "again");
}

// The instrument program and the battery monitor take turns on one line; a
// second opener must be refused, whichever name it uses for the device.
TEST_F(QtSerialPortOnPty, SecondOpenerIsRefusedUntilTheFirstCloses) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    QtSerialPort other;
    EXPECT_FALSE(other.open(pty_.slavePath(), "9600,N,8,1"));
    EXPECT_FALSE(other.errorString().empty());
    port_.close();
    EXPECT_TRUE(other.open(pty_.slavePath(), "9600,N,8,1")) << other.errorString();
}

TEST_F(QtSerialPortOnPty, ClosesWhenTheFarEndHangsUp) {
    ASSERT_TRUE(port_.open(link_, "9600,N,8,1")) << port_.errorString();
    port_.setReceiveThreshold(1);
    pty_.closeMaster();
    EXPECT_TRUE(runEventsUntil([&] { return !port_.isOpen(); }));
    EXPECT_FALSE(port_.errorString().empty());
    EXPECT_FALSE(port_.write("x"));
}

TEST(QtSerialPort, MissingDeviceFailsWithReason) {
    test_support::TempFolder folder;
    QtSerialPort port;
    const std::string path = folder.file("no-such-tty");
    EXPECT_FALSE(port.open(path, "9600,N,8,1"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(port.errorString().find(path), std::string::npos) << port.errorString();
    EXPECT_FALSE(port.write("x"));
    EXPECT_EQ(port.readAll(), "");
}

}  // namespace
}  // namespace korvan::services

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
