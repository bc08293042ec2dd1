#pragma once
// A tiny board on a Unix-domain socket, speaking the simulator's board-socket
// protocol, for testing the sim client without the simulator. It serves one
// connection at a time on its own thread, keeps 256 registers (a stream write
// leaves its last byte), logs every request and can be told to misbehave.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_support/temp_folder.h"

namespace tarnixio::testing {

struct ServedRequest {
    char op;
    std::uint8_t address = 0;  // 'A'
    std::uint32_t length = 0;  // 'W', 'r'
    std::vector<std::uint8_t> data;
};

class BoardSocketServer {
  public:
    enum class Misbehave { none, answerNothing, badStatus, hangUp };

    BoardSocketServer();
    ~BoardSocketServer();

    const std::string& path() const { return path_; }
    std::vector<ServedRequest> requests() const;
    // The n-th request from now (1-based) is answered with status 0.
    void failRequest(int n);
    // From the n-th request on (1-based), misbehave as asked.
    void misbehaveFrom(int n, Misbehave how);
    void setRegister(std::uint8_t address, std::uint8_t value);

  private:
    void serve();
    void serveConnection(int fd);

    korvan::test_support::TempFolder folder_;
    std::string path_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<ServedRequest> requests_;
    std::vector<int> failing_;
    int misbehaveFrom_ = 0;
    Misbehave how_ = Misbehave::none;
    std::array<std::uint8_t, 256> registers_{};
    std::thread thread_;
};

}  // namespace tarnixio::testing
