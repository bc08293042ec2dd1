#pragma once
// The serial line to the simulator's panel controller in the same process:
// what the application writes reaches the controller at once, which fires the
// pulse into the board. Nothing comes back (no battery frames are needed here).

#include <cstdint>
#include <span>
#include <string>

#include "panel_controller.h"
#include "services/serial_port.h"

namespace korvan::bench {

class PanelLine final : public services::SerialPort {
  public:
    explicit PanelLine(korvansim::PanelController& controller) : controller_(controller) {}

    bool open(const std::string&, const std::string&) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::string readAll() override { return {}; }
    int bytesWaiting() const override { return 0; }
    bool write(std::string_view bytes) override {
        if (!open_) return false;
        controller_.receive(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return true;
    }
    void setReceiveThreshold(int) override {}
    std::string errorString() const override { return {}; }

  private:
    korvansim::PanelController& controller_;
    bool open_ = false;
};

}  // namespace korvan::bench
