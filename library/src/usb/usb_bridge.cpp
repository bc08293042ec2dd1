#include "usb/usb_bridge.h"

namespace tarnixio {
namespace {

// Placeholder until the libusb backend lands: there is never a device, so the
// library reports no board instead of pretending to have one.
class NoDevice final : public Bridge {
public:
    bool open() override { return false; }
    void close() override {}
    bool reset() override { return false; }
    bool selectAddress(std::uint8_t) override { return false; }
    bool read(std::span<std::uint8_t>) override { return false; }
    bool write(std::span<const std::uint8_t>) override { return false; }
};

}  // namespace

std::unique_ptr<Bridge> makeUsbBridge(int /*board*/) { return std::make_unique<NoDevice>(); }

}  // namespace tarnixio
