/*
 * A fake board served on a Unix-domain socket for tests. The constructor binds and listens in a
 * temporary folder, then a thread accepts one connection at a time and serves it request by
 * request. Each request is read fully and logged under the mutex. It is answered with a status
 * byte (1 ok, 0 failed, 7 when told to answer badly), and for 'r' also with that many copies of
 * the selected register. The test-side calls share the log, the failure settings and the registers
 * with that thread through mutex_.
 */
#include "board_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace tarnixio::testing {
namespace {

// A stream recv may return fewer bytes than asked, hence the loop. A closed peer (0) or an error
// returns false, and the caller then ends the connection.
bool readExactly(int fd, std::uint8_t* into, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, into, n, 0);
        if (got <= 0) return false;
        into += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// Gives up quietly on error. MSG_NOSIGNAL makes a closed peer produce an error instead of a
// SIGPIPE that would kill the test process.
void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return;
        done += static_cast<std::size_t>(sent);
    }
}

// The largest 'W' or 'r' length accepted: 16 << 20 = 16,777,216 bytes. A longer one is logged and
// answered as failed.
constexpr std::uint32_t kMaxLength = 16u << 20;

}  // namespace

BoardSocketServer::BoardSocketServer() {
    path_ = folder_.file("board.sock");

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps the last byte of sun_path a null, so even a truncated path stays
    // terminated.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0)
        throw std::runtime_error("cannot listen on " + path_);
    // Started last, so every member the thread touches is ready.
    thread_ = std::thread([this] { serve(); });
}

BoardSocketServer::~BoardSocketServer() {
    // Both serving loops poll with 20 ms time-outs, so the thread notices stopping_ soon and join
    // returns.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<ServedRequest> BoardSocketServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void BoardSocketServer::failRequest(int n) {
    std::lock_guard lock(mutex_);
    // Turns "n-th from now" into an absolute request number. With 3 requests logged, n = 2 fails
    // request 5.
    failing_.push_back(static_cast<int>(requests_.size()) + n);
}

void BoardSocketServer::misbehaveFrom(int n, Misbehave how) {
    std::lock_guard lock(mutex_);
    misbehaveFrom_ = static_cast<int>(requests_.size()) + n;
    how_ = how;
}

void BoardSocketServer::setRegister(std::uint8_t address, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    registers_[address] = value;
}

void BoardSocketServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The short poll lets the loop recheck stopping_ while no client connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serveConnection(fd);
        ::close(fd);
    }
}

void BoardSocketServer::serveConnection(int fd) {
    std::uint8_t selected = 0;
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ServedRequest request{};
        std::uint8_t op = 0;
        if (!readExactly(fd, &op, 1)) return;
        request.op = static_cast<char>(op);
        if (op == 'A' && !readExactly(fd, &request.address, 1)) return;
        if (op == 'W' || op == 'r') {
            std::array<std::uint8_t, 4> le{};
            if (!readExactly(fd, le.data(), 4)) return;
            // Little endian, so bytes 00 01 00 00 give 256. le[3] is widened to unsigned 32 bits
            // first, because shifting a promoted int by 24 could overflow.
            request.length =
                le[0] | le[1] << 8 | le[2] << 16 | static_cast<std::uint32_t>(le[3]) << 24;
            // An oversize payload is not read at all. After the failure reply the connection is
            // dropped, since the stream can no longer be kept in step.
            if (op == 'W' && request.length <= kMaxLength) {
                request.data.resize(request.length);
                if (!readExactly(fd, request.data.data(), request.length)) return;
            }
        }

        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        const int number = static_cast<int>(requests_.size());
        const bool failed = std::find(failing_.begin(), failing_.end(), number) != failing_.end() ||
                            request.length > kMaxLength;
        const Misbehave how =
            misbehaveFrom_ > 0 && number >= misbehaveFrom_ ? how_ : Misbehave::none;
        // The request stays logged; returning lets serve close the socket.
        if (how == Misbehave::hangUp) return;
        // Logged but unanswered, and the loop goes on reading.
        if (how == Misbehave::answerNothing) continue;
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(how == Misbehave::badStatus ? 7
                                                                  : failed                    ? 0
                                                                                              : 1)};
        // A failed request changes neither the selection nor the registers.
        if (!failed && op == 'A') selected = request.address;
        if (!failed && op == 'W' && !request.data.empty())
            registers_[selected] = request.data.back();
        if (!failed && op == 'r') reply.insert(reply.end(), request.length, registers_[selected]);
        // The lock is released before writing, so a slow socket never blocks the test thread's
        // calls.
        lock.unlock();
        writeAll(fd, reply);
        // 'C' ends the connection after its reply.
        if (op == 'C' || (op == 'W' && request.length > kMaxLength)) return;
    }
}

}  // namespace tarnixio::testing
