#include "automation/socket_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvan::automation {

namespace {

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// True when a program still accepts connections on the socket file at `path`
// (or the file cannot be probed); false for a stale file left by a dead one.
bool someoneListens(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return true;
    const int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(probe);
    return rc == 0 || (error != ECONNREFUSED && error != ENOENT);
}

}  // namespace

struct SocketServer::Client {
    std::uint64_t id = 0;
    int fd = -1;
    std::string in;
    std::string out;
    std::size_t sent = 0;   // bytes of `out` already written
    bool serving = false;   // serve() is taking this client's lines
    bool awaiting = false;  // a request was handed on and has no reply yet
    bool peerDone = false;  // the client sent its last byte
    bool dead = false;      // broken or dropped: close as soon as not serving
    bool watchingWrite = false;
};

SocketServer::SocketServer(FdWatcher& watcher, LineHandler handler)
    : watcher_(watcher), handler_(std::move(handler)) {}

SocketServer::~SocketServer() {
    for (auto& [id, client] : clients_) {
        watcher_.unwatch(client->fd, Readiness::Read);
        watcher_.unwatch(client->fd, Readiness::Write);
        ::close(client->fd);
    }
    if (listenFd_ < 0) return;
    watcher_.unwatch(listenFd_, Readiness::Read);
    ::close(listenFd_);
    // Remove the file only while it is still ours, not one a later program made.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
}

bool SocketServer::listen(const std::string& path, std::string& error) {
    if (listenFd_ >= 0) {
        error = "already listening on " + path_;
        return false;
    }
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        error = "socket path is empty or longer than " +
                std::to_string(sizeof address.sun_path - 1) + " bytes";
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        if (someoneListens(address)) {
            error = "another program listens on " + path;
            return false;
        }
        if (::unlink(path.c_str()) != 0) {
            error = systemError("cannot replace the stale socket " + path);
            return false;
        }
    } else if (errno != ENOENT) {
        error = systemError("cannot check " + path);
        return false;
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = systemError("cannot create a socket");
        return false;
    }
    // Owner-only from the moment the file exists, not only after the chmod.
    const mode_t previous = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0) {
        error = systemError("cannot create the socket " + path);
        ::close(fd);
        return false;
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 ||
        ::lstat(path.c_str(), &st) != 0) {
        error = systemError("cannot listen on " + path);
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    watcher_.watch(listenFd_, Readiness::Read, [this] { acceptClients(); });
    return true;
}

void SocketServer::acceptClients() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: all taken; anything else: try again at the next readiness
        }
        if (clients_.size() >= MaxClients) {
            ::close(fd);
            continue;
        }
        const std::uint64_t id = nextId_++;
        auto client = std::make_unique<Client>();
        client->id = id;
        client->fd = fd;
        clients_.emplace(id, std::move(client));
        watcher_.watch(fd, Readiness::Read, [this, id] { onReadable(id); });
    }
}

void SocketServer::onReadable(std::uint64_t id) {
    const auto it = clients_.find(id);
    if (it == clients_.end() || it->second->serving || it->second->awaiting) return;
    Client& client = *it->second;
    char buffer[16 * 1024];
    // Read what is there, but no more than a few lines' worth at a time, so a
    // flooding client cannot grow the buffer without bound.
    while (client.in.size() <= 4 * MaxLineBytes) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            client.in.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            client.peerDone = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            client.dead = true;
        }
        break;
    }
    if (client.peerDone || client.dead) watcher_.unwatch(client.fd, Readiness::Read);
    serve(id);
    closeIfDone(id);
}

void SocketServer::serve(std::uint64_t id) {
    Client& client = *clients_.at(id);
    client.serving = true;
    // Not read while a request runs: its next request waits for the reply.
    watcher_.unwatch(client.fd, Readiness::Read);
    while (!client.dead && !client.awaiting) {
        const auto end = client.in.find('\n');
        const std::size_t length = end == std::string::npos ? client.in.size() : end;
        if (length > MaxLineBytes) {
            client.out +=
                "ERR request line longer than " + std::to_string(MaxLineBytes) + " bytes\n";
            flush(client);
            client.dead = true;
            break;
        }
        // A last line without its line end still counts once the client is done.
        if (end == std::string::npos && !(client.peerDone && !client.in.empty())) break;
        std::string line = client.in.substr(0, length);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        client.in.erase(0, end == std::string::npos ? length : end + 1);

        // Most replies come before the handler returns; a `wait` comes later,
        // and until then this client is not read.
        client.awaiting = true;
        handler_(line, replyTo(id));
    }
    client.serving = false;
    if (!client.dead && !client.awaiting && !client.peerDone) {
        watcher_.watch(client.fd, Readiness::Read, [this, id] { onReadable(id); });
    }
}

SocketServer::Reply SocketServer::replyTo(std::uint64_t id) {
    return [self = std::weak_ptr<SocketServer*>(self_), id](std::string reply) {
        if (const auto server = self.lock()) (*server)->deliver(id, std::move(reply));
    };
}

void SocketServer::deliver(std::uint64_t id, std::string reply) {
    // Ids are never reused: a reply to a client that has gone meanwhile is
    // dropped, never given to another.
    const auto it = clients_.find(id);
    if (it == clients_.end() || !it->second->awaiting) return;
    Client& client = *it->second;
    client.awaiting = false;
    for (char& c : reply) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    client.out += reply;
    client.out += '\n';
    flush(client);
    if (client.out.size() - client.sent > MaxPendingReplyBytes) client.dead = true;
    // Answered at once: serve() goes on with the client's next line itself.
    if (client.serving) return;
    serve(id);
    closeIfDone(id);
}

void SocketServer::onWritable(std::uint64_t id) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    flush(*it->second);
    closeIfDone(id);
}

void SocketServer::flush(Client& client) {
    while (!client.dead && client.sent < client.out.size()) {
        const ssize_t n = ::send(client.fd, client.out.data() + client.sent,
                                 client.out.size() - client.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            client.dead = true;
        }
    }
    if (client.dead || client.sent == client.out.size()) {
        client.out.clear();
        client.sent = 0;
    }
    const bool pending = !client.out.empty();
    if (pending && !client.watchingWrite) {
        watcher_.watch(client.fd, Readiness::Write, [this, id = client.id] { onWritable(id); });
    } else if (!pending && client.watchingWrite) {
        watcher_.unwatch(client.fd, Readiness::Write);
    }
    client.watchingWrite = pending;
}

void SocketServer::closeIfDone(std::uint64_t id) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    Client& client = *it->second;
    if (client.serving) return;
    const bool finished =
        client.peerDone && !client.awaiting && client.in.empty() && client.out.empty();
    if (!client.dead && !finished) return;
    watcher_.unwatch(client.fd, Readiness::Read);
    watcher_.unwatch(client.fd, Readiness::Write);
    ::close(client.fd);
    clients_.erase(it);
}

}  // namespace korvan::automation
