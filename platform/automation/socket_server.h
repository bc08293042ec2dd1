#pragma once
// The automation socket: a Unix-domain stream socket, owner-only, carrying
// UTF-8 lines. Each request line gets exactly one reply line. Several clients
// may connect; a client that closes, stalls or misbehaves never disturbs the
// program: it is dropped.
//
// Requests are answered on the loop's thread. A request may be answered later
// (`wait`): its client is not read meanwhile, so its own requests are answered
// one after the other, in order, while other clients are served as usual.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "automation/fd_watcher.h"

namespace korvan::automation {

class SocketServer {
  public:
    // Takes one reply line (without its line end). May be called after the
    // handler has returned, from any turn of the loop; once per request.
    using Reply = std::function<void(std::string reply)>;
    using LineHandler = std::function<void(const std::string& line, Reply reply)>;

    // A request line longer than this is refused and its client dropped.
    static constexpr std::size_t MaxLineBytes = 64 * 1024;
    // Replies a client leaves unread beyond this drop the client.
    static constexpr std::size_t MaxPendingReplyBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxClients = 32;

    SocketServer(FdWatcher& watcher, LineHandler handler);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Creates the socket at `path` with mode 0600 and listens. A path that
    // exists and is not a socket is refused, as is a socket another program
    // still listens on; a stale socket file is replaced.
    bool listen(const std::string& path, std::string& error);

    std::size_t clientCount() const { return clients_.size(); }

  private:
    struct Client;

    void acceptClients();
    void onReadable(std::uint64_t id);
    void onWritable(std::uint64_t id);
    void serve(std::uint64_t id);
    Reply replyTo(std::uint64_t id);
    void deliver(std::uint64_t id, std::string reply);
    void flush(Client& client);
    void closeIfDone(std::uint64_t id);

    FdWatcher& watcher_;
    LineHandler handler_;
    int listenFd_ = -1;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
    // Replies that come after the server has gone find this expired.
    std::shared_ptr<SocketServer*> self_ = std::make_shared<SocketServer*>(this);
};

}  // namespace korvan::automation
