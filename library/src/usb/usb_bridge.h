#pragma once
// The CH341 bridge in EPP mode, reached through libusb.

#include <memory>

#include "bridge/bridge.h"

namespace tarnixio {

struct UsbBridgeOptions {
    // Repeat the parallel init (a low pulse on RST#) after every reset.
    bool parallelInitOnReset = false;
};

// The bridge for the n-th CH341 in parallel mode on the USB bus. Opening fails
// when there is no such device.
std::unique_ptr<Bridge> makeUsbBridge(int board, UsbBridgeOptions options = {});

}  // namespace tarnixio
