#pragma once
// Runs the korvansim program for a test: a fresh temporary folder, a scenario
// file in it, the run folder below it; waits for "ready", stops it with SIGTERM.
// Also a small client of the board socket and a way to talk to the panel.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace korvansim::simtest {

using Bytes = std::vector<std::uint8_t>;

using korvan::test_support::TempFolder;

struct ExitResult {
    int code = -1;       // exit code, or -1 when killed by a signal
    std::string output;  // stdout and stderr
};

// Runs korvansim with these arguments to its end (it must end by itself).
ExitResult runToExit(const std::vector<std::string>& arguments);

class SimProcess {
  public:
    // Starts korvansim on the scenario text; extra arguments follow the
    // required ones. Fails the test (ADD_FAILURE) when "ready" does not come.
    explicit SimProcess(const std::string& scenarioText, std::vector<std::string> extra = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    std::string runDir() const { return temp_.path() + "/run"; }
    std::string socketPath() const { return runDir() + "/board.sock"; }
    std::string panelPath() const { return runDir() + "/panel"; }
    std::string file(const std::string& name) const { return temp_.path() + "/" + name; }
    std::string log() const;  // what it wrote to stderr so far

    // SIGTERM and wait; the exit code (or -1).
    int stop();
    // Sends a signal to the running simulator.
    bool signal(int number);
    bool running();

  private:
    TempFolder temp_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A blocking client of the board socket.
class BoardClient {
  public:
    explicit BoardClient(const std::string& socketPath);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool open() { return simple({'O'}); }
    bool reset() { return simple({'R'}); }
    bool close();
    bool select(std::uint8_t address) { return simple({'A', address}); }
    bool write(const Bytes& data);
    std::optional<Bytes> read(std::uint32_t length);

    // Register helpers on top; -1 / false on failure.
    int readRegister(std::uint8_t address);
    bool writeRegister(std::uint8_t address, std::uint8_t value);

  private:
    bool simple(const Bytes& request);
    bool sendAll(const Bytes& bytes);
    bool receiveAll(std::uint8_t* into, std::size_t size);
    int fd_ = -1;
};

// The application's side of the serial line.
class PanelLine {
  public:
    explicit PanelLine(const std::string& path);
    ~PanelLine();
    PanelLine(const PanelLine&) = delete;
    PanelLine& operator=(const PanelLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool send(const Bytes& bytes);
    bool sendCommand(std::uint8_t code, std::uint8_t argument) {
        return send({0x0F, 0x0E, code, argument, 0x0D});
    }
    // Whatever arrives within the time.
    Bytes receive(std::chrono::milliseconds within, std::size_t atLeast);
    // Bytes waiting to be read, without reading them (-1 on error).
    int unread() const;
    // Reads what is waiting now, without waiting for more.
    Bytes takeUnread();

  private:
    int fd_ = -1;
};

// Polls a condition until it holds or the time is up.
template <typename Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds within = std::chrono::milliseconds(5000));

}  // namespace korvansim::simtest

#include <thread>

template <typename Condition>
bool korvansim::simtest::eventually(Condition condition, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
