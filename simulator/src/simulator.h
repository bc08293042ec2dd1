#pragma once
// The simulator program put together: the scenario's cable behind the board,
// the board behind its socket, the panel controller on the pseudo-terminal,
// and one poll loop that serves them all until it is told to stop.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "battery_schedule.h"
#include "board.h"
#include "board_socket_server.h"
#include "bridge_session.h"
#include "options.h"
#include "panel_controller.h"
#include "panel_faults.h"
#include "panel_port.h"
#include "run_directory.h"
#include "scenario.h"
#include "shot_renderer.h"
#include "trace_log.h"

namespace korvansim {

class Simulator {
  public:
    using Log = std::function<void(const std::string&)>;

    // Sets everything up: run folder, trace, pseudo-terminal, socket. Throws
    // RunDirectoryError or std::system_error.
    Simulator(const Options& options, Scenario scenario, Log log);

    // Serves until a stop signal comes through signalFd (a signalfd). SIGUSR1
    // there flattens the battery: level 0 from then on, so a long test run can
    // end through the application's own low-battery switch-off.
    void run(int signalFd);

    // For a front that serves the board from a thread of its own (the USB
    // front): the board, touched only under the lock, and the run folder.
    Board& board() { return board_; }
    std::mutex& boardLock() { return boardLock_; }
    const std::string& dir() const { return dirPath_; }

  private:
    Simulator(const Options& options, Scenario scenario, Log log, std::uint64_t seed);

    CaptureRecord renderTimed(const CaptureRequest& request);
    void sendBatteryReport(double secondsSinceStart);
    void sendGarbage();

    Log log_;
    BatterySchedule battery_;
    double batteryInterval_;
    bool batteryFlat_ = false;
    std::optional<BatteryJumps> batteryJumps_;
    std::size_t garbageBytes_;
    GarbageBytes garbage_;
    ShotRenderer renderer_;
    Board board_;
    std::mutex boardLock_;
    std::string dirPath_;
    std::unique_ptr<TraceLog> trace_;
    std::unique_ptr<TraceLog> shotTimes_;
    std::unique_ptr<TraceLog> batteryLog_;
    BridgeService service_;
    PanelController controller_;
    RunDirectory dir_;
    PanelPort port_;
    std::unique_ptr<BoardSocketServer> server_;
};

}  // namespace korvansim
