#pragma once
// A CH341 bridge on the in-memory bus, with its diagnostics collected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_usb.h"
#include "usb/ch341_bridge.h"
#include "usb/ch341_protocol.h"

namespace tarnixio::testing {

inline constexpr UsbDeviceId kParallelChip{ch341::kVendorId, ch341::kParallelProductId};
inline constexpr UsbDeviceId kSerialChip{ch341::kVendorId, ch341::kSerialProductId};
inline constexpr UsbDeviceId kRootHub{0x1d6b, 0x0002};
// The first version of the CH341A, and the last before it.
inline constexpr std::uint16_t kCh341aVersion = 0x0020;
inline constexpr std::uint16_t kOldChipVersion = 0x001F;

class BridgeTest : public ::testing::Test {
  protected:
    void makeBridge(int board = 0, Ch341Options options = {}) {
        options.sleep = usb.sleeper();
        bridge = std::make_unique<Ch341Bridge>(
            board, usb.transport(),
            [this](std::string_view line) { diagnostics.emplace_back(line); }, std::move(options));
    }

    // One parallel-mode chip of this version on the bus, opened, the log marked.
    void openSingleBoard(std::uint16_t version = kCh341aVersion, bool kernelDriverBound = false,
                         Ch341Options options = {}) {
        usb.bus = {FakeDevice{kParallelChip, version, kernelDriverBound}};
        makeBridge(0, std::move(options));
        ASSERT_TRUE(bridge->open());
        usb.mark();
    }

    FakeUsb usb;  // outlives the bridge that holds its transport
    std::vector<std::string> diagnostics;
    std::unique_ptr<Ch341Bridge> bridge;
};

}  // namespace tarnixio::testing
