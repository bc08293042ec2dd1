#pragma once
// The simulator's USB front: the board as a CH341 (1a86:5512) on an emulated
// bus (with a serial-mode chip beside it if asked), and DIR/usb.env with the variables a client
// process needs to see that bus. Removes usb.env again when it goes.

#include <mutex>
#include <string>

#include "board.h"
#include "usb_bus.h"
#include "usb_fault.h"

namespace korvansim {

class UsbFront {
  public:
    // Throws std::runtime_error when the bus or usb.env cannot be made.
    // serialChip adds a chip strapped for serial mode (1a86:5523), which no
    // board stands behind.
    UsbFront(Board& board, std::mutex& boardLock, const std::string& dir, UsbFault fault,
             bool serialChip, UsbBus::Log log);
    ~UsbFront();
    UsbFront(const UsbFront&) = delete;
    UsbFront& operator=(const UsbFront&) = delete;

    static std::string envFile(const std::string& dir) { return dir + "/usb.env"; }

  private:
    UsbBus bus_;
    std::string envPath_;
};

}  // namespace korvansim
