#pragma once
// The panel controller's handling of the application's command frames: fire the
// pulse with the received pulse-width code (and the kind of shot the code asks
// for), note the shut-down request, ignore everything else. Battery reports are
// sent by the simulator's main loop on its own clock.

#include <functional>
#include <span>
#include <string>

#include "board.h"
#include "panel_frames.h"

namespace korvansim {

class PanelController {
  public:
    using Log = std::function<void(const std::string&)>;

    PanelController(Board& board, Log log) : board_(board), log_(std::move(log)) {}

    void receive(std::span<const std::uint8_t> bytes);

    int shutdownRequests() const { return shutdownRequests_; }

  private:
    void handle(const PanelFrame& frame);

    Board& board_;
    Log log_;
    PanelFrameParser parser_;
    std::vector<PanelFrame> frames_;
    int shutdownRequests_ = 0;
};

}  // namespace korvansim
