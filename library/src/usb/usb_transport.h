#pragma once
// The few USB operations the CH341 bridge needs, behind an interface of our own,
// so the chip's framing can be checked against a recording fake and only one
// file of the library has to know libusb.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// The end of an asynchronous transfer, named by the tag it was submitted with.
struct Completion {
    std::size_t tag = 0;
    TransferResult result;
};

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
    // Asynchronous bulk transfers, so that several can be in flight at once;
    // each has its own time-out from its submission. The buffer must stay valid
    // until the transfer's completion has been taken or cancelPending() has
    // returned. A transfer that cannot be submitted reports why at once.
    virtual UsbError submitBulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                   UsbTimeout timeout, std::size_t tag) = 0;
    virtual UsbError submitBulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                  UsbTimeout timeout, std::size_t tag) = 0;
    // Waits for the next submitted transfer to end. Nothing when none is in
    // flight, or when the bus can no longer be waited on.
    virtual std::optional<Completion> awaitCompletion() = 0;
    // Cancels every transfer still in flight and waits until each has ended;
    // completions not yet taken are dropped.
    virtual void cancelPending() = 0;
    // A USB port reset of the open device.
    virtual UsbError resetDevice() = 0;
    // Closes the open device, after cancelling what is in flight; harmless
    // when none is open.
    virtual void closeDevice() = 0;
};

// The libusb-1.0 transport. Its libusb context is created on the first listing
// and released with the transport.
std::unique_ptr<UsbTransport> makeLibusbTransport();

}  // namespace tarnixio
