#pragma once
// The test's end of the automation socket: connect, send, and read reply lines
// while the program's loop turns (`pump`), never blocking on the socket.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace korvan::automation::testing {

// A connected descriptor, or -1.
inline int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const std::string& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

// The next whole line from `fd` (without its line end), turning `pump` while
// none is there; "<closed>" at the end of the stream, "<timeout>" after
// `passes` turns.
inline std::string readLine(int fd, const std::function<void()>& pump, int passes = 2000) {
    std::string line;
    for (int pass = 0; pass < passes;) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (n == 1) {
            if (c == '\n') return line;
            line.push_back(c);
            continue;
        }
        if (n == 0) return line.empty() ? "<closed>" : line;
        pump();
        ++pass;
    }
    return "<timeout>";
}

// True once the other end has closed `fd` (what was still unread is
// discarded), turning `pump` in between.
inline bool closedByPeer(int fd, const std::function<void()>& pump, int passes = 2000) {
    char sink[16 * 1024];
    for (int pass = 0; pass < passes;) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
        pump();
        ++pass;
    }
    return false;
}

}  // namespace korvan::automation::testing
