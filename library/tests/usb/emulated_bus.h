#pragma once
// The CH341 bridge over Debian's own libusb, on an emulated bus in this very
// process: the simulator's chip and board model behind a umockdev testbed. The
// test program runs with umockdev's preload library (see CMakeLists.txt), so
// libusb lists only the testbed's devices and never reaches a real one.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "usb/ch341_bridge.h"
#include "usb/usb_bridge.h"
#include "usb/usb_transport.h"
#include "usb_bus.h"

namespace tarnixio::testing {

// Ring data every point of which differs from its neighbours, so a lost,
// doubled or shifted byte shows.
inline korvansim::CaptureRecord patternedCapture(const korvansim::CaptureRequest& request) {
    korvansim::CaptureRecord record;
    record.channel1.resize(request.sampleCount);
    record.channel2.resize(request.sampleCount);
    for (std::size_t k = 0; k < request.sampleCount; ++k) {
        record.channel1[k] = static_cast<std::uint8_t>(k * 7 + 3);
        record.channel2[k] = static_cast<std::uint8_t>(k / 256 + k * 13);
    }
    return record;
}

class EmulatedBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(korvansim::UsbBus::clientSideEmulated())
            << "run with LD_PRELOAD=libumockdev-preload.so.0, or libusb would see the real bus";
        bus = std::make_unique<korvansim::UsbBus>([this](const std::string& line) {
            const std::scoped_lock lock(logLock);
            simulatorLog.push_back(line);
        });
    }

    std::size_t plugBoard(korvansim::UsbFault fault = {}) {
        boards.push_back(std::make_unique<korvansim::Board>(patternedCapture));
        return bus->plug(korvansim::kParallelProduct, boards.back().get(), &boardLock, fault);
    }

    std::size_t plugSerialChip() {
        return bus->plug(korvansim::kSerialProduct, nullptr, nullptr, {});
    }

    // The library's own bridge over the real libusb transport, with its
    // diagnostics collected; no pause between looks for a lost board.
    std::unique_ptr<Ch341Bridge> makeBridge(int board = 0) {
        Ch341Options options;
        options.sleep = [](std::chrono::milliseconds) {};
        return std::make_unique<Ch341Bridge>(
            board, makeLibusbTransport(),
            [this](std::string_view line) { diagnostics.emplace_back(line); }, std::move(options));
    }

    std::mutex boardLock;
    std::mutex logLock;
    std::vector<std::string> simulatorLog;
    std::vector<std::string> diagnostics;
    std::vector<std::unique_ptr<korvansim::Board>> boards;
    std::unique_ptr<korvansim::UsbBus> bus;
};

}  // namespace tarnixio::testing
