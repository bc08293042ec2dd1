/*
 * Client side of a request/reply protocol over a Unix-domain stream socket. Each public call sends
 * a one-byte opcode and waits for one status byte. Writes and reads add a little-endian 32-bit
 * length after the opcode; a write follows it with the payload. After a success status, read also
 * takes the requested bytes. The only shared state is fd_: any send or receive error, timeout, or
 * unexpected status byte closes it through drop, and later calls fail until open connects again.
 */
#include "sim/sim_bridge.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tarnixio {
namespace {

// Opcode bytes, one at the start of every request; read and reset differ only in letter case.
enum : std::uint8_t {
    kOpen = 'O',
    kClose = 'C',
    kReset = 'R',
    kSelect = 'A',
    kWrite = 'W',
    kRead = 'r',
};

constexpr std::uint8_t kStatusOk = 1;
constexpr std::uint8_t kStatusFailed = 0;

// Opcode, then the length low byte first: a length of 300 (0x12C) gives {op, 0x2C, 0x01, 0x00,
// 0x00}. Callers keep lengths within kMaxTransfer, so the 32-bit cast keeps every bit.
std::array<std::uint8_t, 5> lengthRequest(std::uint8_t op, std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    return {op, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
}

// Splits milliseconds into seconds and microseconds, so 1500 ms gives 1 s and 500000 µs, and 5000
// ms gives 5 s and 0 µs.
void setTimeout(int fd, int option, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

SimBridge::SimBridge(std::string socketPath, std::chrono::milliseconds replyTimeout)
    : path_(std::move(socketPath)), replyTimeout_(replyTimeout) {}

SimBridge::~SimBridge() {
    drop();
}

void SimBridge::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SimBridge::connectSocket() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path together with its terminating NUL. An empty path is refused
    // before any socket is created.
    if (path_.empty() || path_.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);

    // SOCK_CLOEXEC keeps the descriptor out of processes started through exec.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // With both timeouts set, a silent server makes recv or send fail, and receive and send treat
    // that as a lost link.
    setTimeout(fd_, SO_RCVTIMEO, replyTimeout_);
    setTimeout(fd_, SO_SNDTIMEO, replyTimeout_);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        drop();
        return false;
    }
    return true;
}

bool SimBridge::send(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload) {
    // Header and payload go out as one byte stream, in that order. A partial send resumes where it
    // stopped, EINTR retries, and MSG_NOSIGNAL turns a closed peer into an error instead of
    // SIGPIPE.
    for (auto part : {header, payload}) {
        while (!part.empty() && fd_ >= 0) {
            const ssize_t sent = ::send(fd_, part.data(), part.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) {
                drop();
                return false;
            }
            part = part.subspan(static_cast<std::size_t>(sent));
        }
    }
    // False when the bridge was not connected on entry, because the loop then sends nothing.
    return fd_ >= 0;
}

bool SimBridge::receive(std::span<std::uint8_t> into) {
    // Loops until every byte of into has arrived; a return of zero means the peer closed.
    while (!into.empty()) {
        if (fd_ < 0) return false;
        const ssize_t got = ::recv(fd_, into.data(), into.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {  // closed, broken or timed out
            drop();
            return false;
        }
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

bool SimBridge::receiveStatus() {
    std::uint8_t reply = kStatusFailed;
    if (!receive(std::span(&reply, 1))) return false;
    if (reply == kStatusOk) return true;
    // A refused request (status 0) keeps the link open for the next call.
    if (reply != kStatusFailed) drop();  // not this protocol any more
    return false;
}

bool SimBridge::request(std::span<const std::uint8_t> header,
                        std::span<const std::uint8_t> payload) {
    // Nothing is sent on a dropped link, and the status is read only after the whole request went
    // out.
    return fd_ >= 0 && send(header, payload) && receiveStatus();
}

bool SimBridge::open() {
    // A fresh connection every time; if the open request is refused, the new connection is dropped
    // too.
    drop();
    if (!connectSocket()) return false;
    const std::uint8_t op = kOpen;
    if (request(std::span(&op, 1))) return true;
    drop();
    return false;
}

void SimBridge::close() {
    const std::uint8_t op = kClose;
    request(std::span(&op, 1));  // the server closes its side after the reply
    // Runs whether or not the request succeeded, so the bridge always ends closed.
    drop();
}

bool SimBridge::reset() {
    const std::uint8_t op = kReset;
    return request(std::span(&op, 1));
}

bool SimBridge::selectAddress(std::uint8_t address) {
    const std::array<std::uint8_t, 2> header{kSelect, address};
    return request(header);
}

bool SimBridge::write(std::span<const std::uint8_t> data) {
    if (data.size() > kMaxTransfer) return false;  // refused here, the stream stays in step
    return request(lengthRequest(kWrite, data.size()), data);
}

bool SimBridge::read(std::span<std::uint8_t> buffer) {
    // Oversized reads are refused before anything is sent, as writes are.
    if (buffer.size() > kMaxTransfer) return false;
    // The data is received only after a success status.
    return request(lengthRequest(kRead, buffer.size())) && receive(buffer);
}

}  // namespace tarnixio
