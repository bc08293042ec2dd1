#pragma once
// A USB bus in memory for the CH341 bridge: devices with their identity, chip
// version and kernel-driver binding, a log of every transport call, and
// failures, short transfers and unplugging on chosen calls.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "usb/usb_transport.h"

namespace tarnixio::testing {

enum class CallKind {
    List,
    Open,
    AutoDetach,
    Claim,
    Release,
    Control,
    BulkOut,
    BulkIn,
    Reset,
    Close
};

struct Call {
    CallKind kind = CallKind::List;
    std::size_t position = 0;         // Open
    int number = 0;                   // Claim, Release; AutoDetach: 1 on, 0 off
    ControlRequest request{};         // Control
    std::uint8_t endpoint = 0;        // BulkOut, BulkIn
    std::vector<std::uint8_t> bytes;  // BulkOut payload
    std::size_t length = 0;           // Control, BulkIn: bytes asked for
};

struct FakeDevice {
    UsbDeviceId id;
    std::uint8_t version = 0x30;
    bool kernelDriverBound = false;
};

// What a scripted call does instead of succeeding.
struct Outcome {
    UsbError error = UsbError::None;
    std::optional<std::size_t> transferred;  // a short transfer when set
    bool unplug = false;                     // the open device leaves the bus

    static Outcome fails(UsbError error) { return {error, std::nullopt, false}; }
    static Outcome movesOnly(std::size_t bytes) { return {UsbError::None, bytes, false}; }
    static Outcome unplugs() { return {UsbError::NoDevice, std::nullopt, true}; }
};

class FakeUsb {
  public:
    std::vector<FakeDevice> bus;
    std::vector<Call> calls;
    bool autoDetachSupported = true;
    // A USB reset that makes the device enumerate anew, as libusb reports
    // when descriptors changed.
    bool resetNeedsReenumeration = false;

    // The `ordinal`-th call (from 0) of this kind does `outcome`.
    void script(CallKind kind, int ordinal, Outcome outcome) {
        scripted_[{kind, ordinal}] = outcome;
    }

    std::unique_ptr<UsbTransport> transport();

    // State a test checks afterwards.
    bool deviceOpen() const { return openDevice_.has_value(); }
    bool interfaceClaimed() const { return claimed_; }
    const FakeDevice* openedDevice() const;

    // Calls made from now on, as seen by callsSinceMark().
    void mark() { mark_ = calls.size(); }
    std::vector<Call> callsSinceMark() const;
    std::vector<CallKind> kindsSinceMark() const;
    // Takes the open device off the bus, as a pulled cable does.
    void unplug();
    void plugBackIn(FakeDevice device);

  private:
    friend class FakeUsbTransport;
    std::optional<Outcome> takeScript(CallKind kind);
    Call& record(CallKind kind);

    std::map<std::pair<CallKind, int>, Outcome> scripted_;
    std::map<CallKind, int> counts_;
    std::size_t listed_ = 0;
    std::optional<std::size_t> openDevice_;  // index into `bus`
    bool gone_ = false;                      // the open handle's device was unplugged
    bool autoDetach_ = false;
    bool claimed_ = false;
    bool detachedByClaim_ = false;
    std::uint8_t nextByte_ = 0;
    std::size_t mark_ = 0;
};

}  // namespace tarnixio::testing
