// The real libusb transport, without touching any device: it only lists the
// bus, and asks for a board index one past the parallel-mode chips present, so
// whatever is plugged into this machine there is nothing to open.

#include <gtest/gtest.h>

#include <algorithm>

#include "usb/ch341_protocol.h"
#include "usb/usb_bridge.h"
#include "usb/usb_transport.h"

namespace tarnixio {
namespace {

int parallelModeChipsOnThisMachine() {
    const std::vector<UsbDeviceId> devices = makeLibusbTransport()->listDevices();
    return static_cast<int>(
        std::ranges::count(devices, UsbDeviceId{ch341::kVendorId, ch341::kParallelProductId}));
}

TEST(LibusbTransport, OpeningABoardThatIsNotThereFailsCleanly) {
    const std::unique_ptr<Bridge> bridge = makeUsbBridge(parallelModeChipsOnThisMachine());
    EXPECT_FALSE(bridge->open());
    EXPECT_FALSE(bridge->selectAddress(0));
    EXPECT_FALSE(bridge->reset());
    bridge->close();
}

TEST(LibusbTransport, CallsWithoutAnOpenDeviceFail) {
    const std::unique_ptr<UsbTransport> usb = makeLibusbTransport();
    EXPECT_EQ(usb->openDevice(0), UsbError::NotFound) << "nothing listed yet";
    std::uint8_t byte = 0;
    EXPECT_EQ(usb->bulkIn(ch341::kBulkIn, {&byte, 1}, UsbTimeout{10}).error, UsbError::NoDevice);
    EXPECT_EQ(usb->control(ch341::kInitEpp, {}, UsbTimeout{10}).error, UsbError::NoDevice);
    EXPECT_EQ(usb->resetDevice(), UsbError::NoDevice);
    usb->closeDevice();
}

}  // namespace
}  // namespace tarnixio
