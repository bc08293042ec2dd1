#pragma once
// Which bridge backend a board gets: read from TARNIXIO_BRIDGE when the board
// is opened, never at load time.
//   unset, empty or "usb"  the CH341 over libusb
//   "sim:PATH"             the simulator's board socket at PATH
// Anything else names no backend: the board is reported missing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/bridge.h"

namespace tarnixio {

inline constexpr const char* kBridgeVariable = "TARNIXIO_BRIDGE";

struct BridgeChoice {
    enum class Kind { usb, sim, none };
    Kind kind = Kind::usb;
    std::string socketPath;  // for sim
};

BridgeChoice parseBridgeSpec(std::string_view setting);

// Matches BridgeFactory: the backend a setting names, not yet opened.
std::unique_ptr<Bridge> makeBridge(int board, const std::string& setting);

// The backend for a board from the environment, as the shared library uses it.
std::unique_ptr<Bridge> bridgeFromEnvironment(std::int32_t board);

}  // namespace tarnixio
