#include "panel_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace korvansim {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PanelPort::PanelPort(Receiver receiver) : receiver_(std::move(receiver)) {
    master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!master_) fail("posix_openpt");
    if (::grantpt(master_.get()) != 0) fail("grantpt");
    if (::unlockpt(master_.get()) != 0) fail("unlockpt");
    std::array<char, 128> name{};
    if (::ptsname_r(master_.get(), name.data(), name.size()) != 0) fail("ptsname_r");
    slavePath_ = name.data();

    // Settings made on the master apply to the slave's line discipline: raw
    // bytes both ways, nominally 9600 8N1 (a pseudo-terminal ignores the rate).
    termios tio{};
    if (::tcgetattr(master_.get(), &tio) != 0) fail("tcgetattr");
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag =
        (tio.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB)) | CS8 | CLOCAL | CREAD;
    if (::tcsetattr(master_.get(), TCSANOW, &tio) != 0) fail("tcsetattr");

    heldSlave_.reset(::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!heldSlave_) fail("open pty slave");
}

std::size_t PanelPort::send(std::span<const std::uint8_t> bytes) {
    int unread = 0;
    if (::ioctl(heldSlave_.get(), FIONREAD, &unread) != 0 || unread < 0) unread = 0;
    if (unread > 0) ::tcflush(heldSlave_.get(), TCIFLUSH);
    // Non-blocking: a full line drops the frame rather than stalling the board.
    while (::write(master_.get(), bytes.data(), bytes.size()) < 0 && errno == EINTR) {
    }
    return static_cast<std::size_t>(unread);
}

void PanelPort::collect(std::vector<pollfd>& fds) {
    fds.push_back({master_.get(), POLLIN, 0});
}

void PanelPort::dispatch(std::span<const pollfd> fds) {
    if (fds.empty() || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
    std::array<std::uint8_t, 4096> buffer{};
    while (true) {
        const ssize_t n = ::read(master_.get(), buffer.data(), buffer.size());
        if (n > 0) {
            receiver_(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
            continue;
        }
        // EAGAIN: drained. EIO cannot come while the held slave is open; if it
        // does, there is simply nothing to read.
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace korvansim
