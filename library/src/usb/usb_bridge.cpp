/*
 * Builds the USB bridge: a Ch341Bridge for the given board over a new libusb transport. It copies
 * the caller's reset option and writes the bridge's diagnostic lines to stderr.
 */
#include "usb/usb_bridge.h"

#include <cstdio>
#include <string_view>

#include "usb/ch341_bridge.h"
#include "usb/usb_transport.h"

namespace tarnixio {

std::unique_ptr<Bridge> makeUsbBridge(int board, UsbBridgeOptions options) {
    Ch341Bridge::Options chip;
    chip.parallelInitOnReset = options.parallelInitOnReset;
    // Nothing touches the bus until the board is opened.
    return std::make_unique<Ch341Bridge>(
        board, makeLibusbTransport(),
        [](std::string_view line) {
            // %.* prints exactly the view's bytes, since a string_view need not end in a null.
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        },
        std::move(chip));
}

}  // namespace tarnixio
