#pragma once
// Serves the board socket: a Unix-domain stream socket, readable and writable
// by the owner only, any number of sequential or concurrent connections, each
// with its own protocol session. Non-blocking throughout: a slow or stuck
// client never holds up the panel controller or the other clients.

#include <memory>
#include <string>
#include <vector>

#include "bridge_session.h"
#include "poll_source.h"
#include "unique_fd.h"

namespace korvansim {

class BoardSocketServer : public PollSource {
  public:
    // Binds and listens at path (which must not exist). Throws std::system_error.
    BoardSocketServer(const std::string& path, BridgeService& service);
    ~BoardSocketServer() override;
    BoardSocketServer(const BoardSocketServer&) = delete;
    BoardSocketServer& operator=(const BoardSocketServer&) = delete;

    void collect(std::vector<pollfd>& fds) override;
    void dispatch(std::span<const pollfd> fds) override;

    std::size_t connectionCount() const { return connections_.size(); }

  private:
    struct Connection {
        Connection(UniqueFd socket, BridgeService& service)
            : fd(std::move(socket)), session(service) {}
        UniqueFd fd;
        BridgeSession session;
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> output;
        std::size_t sent = 0;
        bool closing = false;  // no more requests; close once the output is out
        bool dead = false;
    };

    void acceptAll();
    static void receive(Connection& c);
    static void serveInput(Connection& c);
    static void flush(Connection& c);

    std::string path_;
    BridgeService& service_;
    UniqueFd listener_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace korvansim
