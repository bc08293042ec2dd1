#pragma once
// Which bridge backend a board gets: read from TARNIXIO_BRIDGE when the board
// is opened, never at load time.
//   unset, empty or "usb"  the CH341 over libusb
//   "sim:PATH"             the simulator's board socket at PATH
// Anything else names no backend: the board is reported missing.
// TARNIXIO_PARALLEL_INIT_ON_RESET="1" makes the usb backend repeat the chip's
// parallel init after every reset; anything else leaves it to open.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.h"
#include "usb/usb_bridge.h"

namespace tarnixio {

inline constexpr const char* kBridgeVariable = "TARNIXIO_BRIDGE";
inline constexpr const char* kParallelInitOnResetVariable = "TARNIXIO_PARALLEL_INIT_ON_RESET";

struct BridgeChoice {
    enum class Kind { usb, sim, none };
    Kind kind = Kind::usb;
    std::string socketPath;  // for sim
};

BridgeChoice parseBridgeSpec(std::string_view setting);

// Matches BridgeFactory: the backend a setting names, not yet opened.
std::unique_ptr<Bridge> makeBridge(int board, const std::string& setting,
                                   UsbBridgeOptions usb = {});

// The usb backend's options as the environment gives them.
UsbBridgeOptions usbOptionsFromEnvironment();

// The backend for a board from the environment, as the shared library uses it.
std::unique_ptr<Bridge> bridgeFromEnvironment(std::int32_t board);

}  // namespace tarnixio
