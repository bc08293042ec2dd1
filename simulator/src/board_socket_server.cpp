#include "board_socket_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace korvansim {
namespace {

// Beyond this much unsent reply a connection is not read until its client
// catches up, so a client that never reads cannot make the server grow.
constexpr std::size_t kOutputBacklog = 4u * 1024 * 1024;
constexpr std::size_t kReadChunk = 64u * 1024;

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

bool samePeerUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

}  // namespace

BoardSocketServer::BoardSocketServer(const std::string& path, BridgeService& service)
    : path_(path), service_(service) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        fail("socket path '" + path + "' is too long");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener_) fail("socket");
    // Owner-only from the moment the socket exists, not after a chmod race.
    const mode_t previous = ::umask(0177);
    const int bound =
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindErrno = errno;
    ::umask(previous);
    if (bound != 0) {
        errno = bindErrno;
        fail("bind '" + path + "'");
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener_.get(), 16) != 0) {
        const int e = errno;
        ::unlink(path.c_str());
        errno = e;
        fail("listen '" + path + "'");
    }
}

BoardSocketServer::~BoardSocketServer() {
    ::unlink(path_.c_str());
}

void BoardSocketServer::collect(std::vector<pollfd>& fds) {
    fds.push_back({listener_.get(), POLLIN, 0});
    for (const auto& c : connections_) {
        short events = 0;
        if (!c->closing && c->output.size() - c->sent < kOutputBacklog) events |= POLLIN;
        if (c->sent < c->output.size()) events |= POLLOUT;
        fds.push_back({c->fd.get(), events, 0});
    }
}

void BoardSocketServer::dispatch(std::span<const pollfd> fds) {
    // Entries after the listener match the connections as they were collected.
    for (std::size_t i = 1; i < fds.size() && i - 1 < connections_.size(); ++i) {
        Connection& c = *connections_[i - 1];
        const short revents = fds[i].revents;
        if (revents & POLLOUT) {
            flush(c);
            serveInput(c);  // requests held back while the replies piled up
            flush(c);
        }
        if (revents & (POLLIN | POLLHUP | POLLERR)) receive(c);
        if (revents & POLLNVAL) c.dead = true;
    }
    std::erase_if(connections_, [](const auto& c) { return c->dead; });
    if (!fds.empty() && (fds[0].revents & POLLIN)) acceptAll();
}

void BoardSocketServer::acceptAll() {
    while (true) {
        UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) return;  // EAGAIN, or a connection that went away meanwhile
        // The socket is owner-only already; checking the peer as well keeps a
        // privileged stranger from driving the board by accident.
        if (!samePeerUser(fd.get())) continue;
        connections_.push_back(std::make_unique<Connection>(std::move(fd), service_));
    }
}

void BoardSocketServer::receive(Connection& c) {
    std::array<std::uint8_t, kReadChunk> buffer{};
    while (!c.closing && c.output.size() - c.sent < kOutputBacklog) {
        const ssize_t n = ::recv(c.fd.get(), buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            c.dead = true;  // the client went away; a half-sent request goes with it
            return;
        }
        c.input.insert(c.input.end(), buffer.begin(), buffer.begin() + n);
        serveInput(c);
    }
    flush(c);
}

void BoardSocketServer::serveInput(Connection& c) {
    if (c.closing || c.input.empty()) return;
    const auto outcome = c.session.serve(c.input, c.output, c.sent + kOutputBacklog);
    c.input.erase(c.input.begin(), c.input.begin() + static_cast<std::ptrdiff_t>(outcome.consumed));
    if (outcome.close) {
        c.closing = true;
        c.input.clear();
    }
}

void BoardSocketServer::flush(Connection& c) {
    while (c.sent < c.output.size()) {
        const ssize_t n =
            ::send(c.fd.get(), c.output.data() + c.sent, c.output.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) c.dead = true;
            return;
        }
        c.sent += static_cast<std::size_t>(n);
    }
    c.output.clear();
    c.sent = 0;
    if (c.closing) c.dead = true;
}

}  // namespace korvansim
