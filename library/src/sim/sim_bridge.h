#pragma once
// Client of the simulator's board socket: one Unix-domain stream connection
// per opened board, one request per bridge call, answered in order.
//
// The stream is the only thing both ends share, so anything unexpected on it
// (a broken or refused connection, a reply that does not come in time, a
// status byte other than 0 or 1) drops the connection; every later call then
// fails until the board is opened again.

#include <chrono>
#include <string>

#include "bridge/bridge.h"

namespace tarnixio {

class SimBridge final : public Bridge {
  public:
    static constexpr std::size_t kMaxTransfer = 16u << 20;  // the server refuses more
    static constexpr std::chrono::milliseconds kDefaultReplyTimeout{5000};

    explicit SimBridge(std::string socketPath,
                       std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout);
    ~SimBridge() override;
    SimBridge(const SimBridge&) = delete;
    SimBridge& operator=(const SimBridge&) = delete;

    bool open() override;
    void close() override;
    bool reset() override;
    bool selectAddress(std::uint8_t address) override;
    bool read(std::span<std::uint8_t> buffer) override;
    bool write(std::span<const std::uint8_t> data) override;

  private:
    bool connectSocket();
    void drop();
    // Sends header then payload; false (and the connection dropped) on error.
    bool send(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload = {});
    bool receive(std::span<std::uint8_t> into);
    // One status byte: true for 1, false for 0; anything else drops the link.
    bool receiveStatus();
    bool request(std::span<const std::uint8_t> header, std::span<const std::uint8_t> payload = {});

    std::string path_;
    std::chrono::milliseconds replyTimeout_;
    int fd_ = -1;
};

}  // namespace tarnixio
