#pragma once
// The bridge under the register primitives: the handful of calls through which
// the library reaches the board's EPP port. A backend only has to report success
// or failure; the primitives above it own the reset-and-retry rule and the
// chunking of block transfers.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarnixio {

class Bridge {
  public:
    virtual ~Bridge() = default;

    // Opens the device for this board index. False stands for the vendor
    // library's invalid handle.
    virtual bool open() = 0;
    virtual void close() = 0;
    // Resets the bridge after a failed selection or transfer.
    virtual bool reset() = 0;
    // Selects the register the following transfers go to.
    virtual bool selectAddress(std::uint8_t address) = 0;
    // Moves exactly buffer.size() bytes (possibly 0) straight into or out of the
    // caller's memory.
    virtual bool read(std::span<std::uint8_t> buffer) = 0;
    virtual bool write(std::span<const std::uint8_t> data) = 0;
};

// Makes the backend for one board index. The library asks for a bridge when a
// board is opened; the choice comes from TARNIXIO_BRIDGE ("usb", "sim:PATH").
using BridgeFactory = std::unique_ptr<Bridge> (*)(int board, const std::string& setting);

}  // namespace tarnixio
