#pragma once
// The few USB operations the CH341 bridge needs, behind an interface of our own,
// so the chip's framing can be checked against a recording fake and only one
// file of the library has to know libusb.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tarnixio {

enum class UsbError {
    None,
    Timeout,
    NoDevice,      // the device has gone (unplugged)
    NotFound,      // the device or interface no longer exists as it was
    Busy,          // another driver or program holds it
    Access,        // no permission to open it
    NotSupported,  // the platform cannot do this
    Pipe,          // endpoint stalled
    Overflow,      // the device sent more than was asked for
    Io,
    Other,
};

// A short reason for diagnostics.
std::string_view describe(UsbError error);

struct UsbDeviceId {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    friend bool operator==(const UsbDeviceId&, const UsbDeviceId&) = default;
};

struct ControlRequest {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    friend bool operator==(const ControlRequest&, const ControlRequest&) = default;
};

// The outcome of a transfer: how many bytes moved, and why it stopped early if
// it did. Callers compare `transferred` with what they asked for.
struct TransferResult {
    UsbError error = UsbError::None;
    std::size_t transferred = 0;
};

using UsbTimeout = std::chrono::milliseconds;

// One device at a time: list the bus, open one entry of that listing, then talk
// to it until closeDevice().
class UsbTransport {
  public:
    virtual ~UsbTransport() = default;

    // Vendor and product of every device on the bus, in enumeration order. The
    // listing is kept until the next listing so openDevice() opens exactly the
    // device that was seen.
    virtual std::vector<UsbDeviceId> listDevices() = 0;
    // Opens the device at `position` of the last listing.
    virtual UsbError openDevice(std::size_t position) = 0;
    // Lets claimInterface() detach a kernel driver and releaseInterface() hand
    // the interface back to it.
    virtual UsbError setAutoDetachKernelDriver(bool enable) = 0;
    virtual UsbError claimInterface(int interfaceNumber) = 0;
    virtual UsbError releaseInterface(int interfaceNumber) = 0;
    // `data` receives the reply of an IN request and holds the payload of an OUT
    // request (empty when there is none).
    virtual TransferResult control(const ControlRequest& request, std::span<std::uint8_t> data,
                                   UsbTimeout timeout) = 0;
    virtual TransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                   UsbTimeout timeout) = 0;
    virtual TransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                  UsbTimeout timeout) = 0;
    // A USB port reset of the open device.
    virtual UsbError resetDevice() = 0;
    // Closes the open device; harmless when none is open.
    virtual void closeDevice() = 0;
};

// The libusb-1.0 transport. Its libusb context is created on the first listing
// and released with the transport.
std::unique_ptr<UsbTransport> makeLibusbTransport();

}  // namespace tarnixio
