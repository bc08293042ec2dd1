/*
 * Turns the TARNIXIO_BRIDGE setting into a backend for one board. The setting is parsed into a
 * BridgeChoice, then a usb, sim or never-answering bridge is built. The environment is read again
 * on each call of bridgeFromEnvironment, so a changed setting applies to the next opened board.
 */
#include "selection/bridge_selection.h"

#include <cstdlib>

#include "sim/sim_bridge.h"
#include "usb/usb_bridge.h"

namespace tarnixio {
namespace {

constexpr std::string_view kUsb = "usb";
constexpr std::string_view kSimPrefix = "sim:";

// What a misspelt backend gets: a board that never answers, so the library
// reports "no board" instead of guessing a backend.
class NoBoard final : public Bridge {
  public:
    // open fails, so Link::open reports the board missing.
    bool open() override { return false; }
    void close() override {}
    bool reset() override { return false; }
    bool selectAddress(std::uint8_t) override { return false; }
    bool read(std::span<std::uint8_t>) override { return false; }
    bool write(std::span<const std::uint8_t>) override { return false; }
};

}  // namespace

BridgeChoice parseBridgeSpec(std::string_view setting) {
    // Matching is exact and case-sensitive: "USB" names no backend.
    if (setting.empty() || setting == kUsb) return {BridgeChoice::Kind::usb, {}};
    // "sim:" with no path after it falls through to none.
    if (setting.starts_with(kSimPrefix) && setting.size() > kSimPrefix.size())
        return {BridgeChoice::Kind::sim, std::string(setting.substr(kSimPrefix.size()))};
    return {BridgeChoice::Kind::none, {}};
}

std::unique_ptr<Bridge> makeBridge(int board, const std::string& setting, UsbBridgeOptions usb) {
    const BridgeChoice choice = parseBridgeSpec(setting);
    switch (choice.kind) {
        case BridgeChoice::Kind::usb:
            // The board index is only passed to the usb backend; a sim bridge is chosen by its
            // path alone.
            return makeUsbBridge(board, usb);
        case BridgeChoice::Kind::sim:
            return std::make_unique<SimBridge>(choice.socketPath);
        case BridgeChoice::Kind::none:
            break;
    }
    return std::make_unique<NoBoard>();
}

UsbBridgeOptions usbOptionsFromEnvironment() {
    // Only the exact string "1" enables it; "true" or "01" do not.
    const char* initOnReset = std::getenv(kParallelInitOnResetVariable);
    return {.parallelInitOnReset = initOnReset && std::string_view(initOnReset) == "1"};
}

std::unique_ptr<Bridge> bridgeFromEnvironment(std::int32_t board) {
    const char* setting = std::getenv(kBridgeVariable);
    // An unset variable is treated like an empty one, which selects usb.
    return makeBridge(board, setting ? setting : "", usbOptionsFromEnvironment());
}

}  // namespace tarnixio
