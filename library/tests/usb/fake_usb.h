#pragma once
// A USB bus in memory for the CH341 bridge: devices with their identity, chip
// version, parallel mode and kernel-driver binding; a chip that answers each
// read request with bytes from a running count and keeps answers nobody took
// until a reset; a log of every transport call; failures, short transfers,
// overlong answers and unplugging on chosen calls; and a modelled clock, so a
// read-out can be timed and a re-enumeration waited for without real time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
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
    BulkOut,  // synchronous, or submitted
    BulkIn,   // submitted
    Cancel,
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
    UsbTimeout timeout{};             // Control, BulkOut, BulkIn
    bool async = false;               // BulkOut: submitted rather than waited for
};

struct FakeDevice {
    UsbDeviceId id;
    std::uint16_t version = 0x0030;
    bool kernelDriverBound = false;
    // The chip's parallel mode register, both bytes; 0 is EPP.
    std::uint16_t mode = 0x0000;
    // What the mode register holds after a USB reset.
    std::uint16_t modeAfterReset = 0x0000;
};

// What a scripted call does instead of succeeding.
struct Outcome {
    UsbError error = UsbError::None;
    std::optional<std::size_t> transferred;  // a short transfer when set
    bool unplug = false;                     // the open device leaves the bus
    std::optional<std::size_t> answer;       // a read request the chip answers with this many bytes

    static Outcome fails(UsbError error) { return {error, std::nullopt, false, std::nullopt}; }
    static Outcome movesOnly(std::size_t bytes) {
        return {UsbError::None, bytes, false, std::nullopt};
    }
    static Outcome unplugs() { return {UsbError::NoDevice, std::nullopt, true, std::nullopt}; }
    static Outcome answers(std::size_t bytes) {
        return {UsbError::None, std::nullopt, false, bytes};
    }
};

// How long the modelled bus takes: every packet occupies the bus (and the
// chip) for `packetTime`, and a transfer reaches the bus only `turnaround`
// after it was submitted, which a synchronous round trip pays every time.
struct BusTiming {
    std::chrono::nanoseconds packetTime{0};
    std::chrono::nanoseconds turnaround{0};
};

class FakeUsb {
  public:
    std::vector<FakeDevice> bus;
    std::vector<Call> calls;
    bool autoDetachSupported = true;
    BusTiming timing;
    // A USB reset makes the device leave the bus and come back after this long.
    std::optional<std::chrono::milliseconds> reenumerationOnReset;
    // Keeps the call log empty, for long runs.
    bool recordCalls = true;

    // The `ordinal`-th call (from 0) of this kind does `outcome`.
    void script(CallKind kind, int ordinal, Outcome outcome) {
        scripted_[{kind, ordinal}] = outcome;
    }

    std::unique_ptr<UsbTransport> transport();
    // A sleep that passes modelled time only.
    std::function<void(std::chrono::milliseconds)> sleeper();

    // State a test checks afterwards.
    bool deviceOpen() const { return openDevice_.has_value(); }
    bool interfaceClaimed() const { return claimed_; }
    const FakeDevice* openedDevice() const;
    std::chrono::nanoseconds now() const { return now_; }
    // Read requests whose answers were in flight at once, at most.
    std::size_t mostReadsInFlight() const { return mostReadsInFlight_; }
    std::size_t transfersInFlight() const { return inFlight_.size(); }
    // Answers the chip holds that no transfer has taken yet.
    std::size_t answersWaiting() const { return answers_.size(); }
    // The next byte the chip's data port gives.
    std::uint8_t nextByte() const { return nextByte_; }

    // Calls made from now on, as seen by callsSinceMark().
    void mark() { mark_ = calls.size(); }
    std::vector<Call> callsSinceMark() const;
    std::vector<CallKind> kindsSinceMark() const;
    // Control requests since the mark, in order.
    std::vector<ControlRequest> requestsSinceMark() const;
    // Takes the open device off the bus, as a pulled cable does.
    void unplug();
    void plugBackIn(FakeDevice device);

  private:
    friend class FakeUsbTransport;

    // A submitted transfer; they end in the order they were submitted.
    struct InFlight {
        std::size_t tag = 0;
        CallKind kind = CallKind::BulkOut;
        std::span<std::uint8_t> in;  // BulkIn
        std::size_t size = 0;
        std::optional<Outcome> outcome;
        std::chrono::nanoseconds endsAt{0};
        std::chrono::nanoseconds timesOutAt{0};
    };

    std::optional<Outcome> takeScript(CallKind kind);
    Call& record(CallKind kind);
    // Modelled end of a transfer of `bytes` submitted now.
    std::chrono::nanoseconds scheduleOnBus(std::size_t bytes);
    // The chip's side of a bulk OUT: a read request queues its answer.
    void chipTakes(std::span<const std::uint8_t> bytes, const std::optional<Outcome>& outcome);
    std::optional<Completion> finishNext();
    void comeBackWhenDue();

    std::map<std::pair<CallKind, int>, Outcome> scripted_;
    std::map<CallKind, int> counts_;
    std::size_t listed_ = 0;
    std::optional<std::size_t> openDevice_;  // index into `bus`
    bool gone_ = false;                      // the open handle's device was unplugged
    bool autoDetach_ = false;
    bool claimed_ = false;
    bool detachedByClaim_ = false;
    std::uint8_t nextByte_ = 0;
    std::deque<std::vector<std::uint8_t>> answers_;
    std::deque<InFlight> inFlight_;
    std::size_t readsInFlight_ = 0;
    std::size_t mostReadsInFlight_ = 0;
    std::vector<std::pair<std::chrono::nanoseconds, FakeDevice>> returning_;
    std::chrono::nanoseconds now_{0};
    std::chrono::nanoseconds busFree_{0};
    std::size_t mark_ = 0;
    Call unrecorded_;
};

}  // namespace tarnixio::testing
