/*
 * The in-memory USB transport that stands in for libusb under the CH341 bridge. FakeUsbTransport
 * holds a reference to a FakeUsb and turns each call into a logged Call, a scripted Outcome when
 * one is set for that call's ordinal, and a change to the shared FakeUsb state: open handle,
 * claim, driver binding, queued chip answers and transfers in flight. A bulk OUT read request
 * reaches chipTakes, which queues an answer; submitted transfers wait in inFlight_ until
 * awaitCompletion calls finishNext, which ends them in submission order and hands out answer
 * bytes. The modelled clock moves through scheduleOnBus, sleeper and finishNext, and each listing
 * brings back devices whose re-enumeration time has passed.
 */
#include "fake_usb.h"

#include <algorithm>

#include "usb/ch341_protocol.h"

namespace tarnixio::testing {

namespace {

// Packets a transfer occupies, rounded up, and never fewer than one, so a zero-length transfer
// still costs a packet; one byte more than a packet takes two.
std::size_t packetsOf(std::size_t bytes) {
    return std::max<std::size_t>(1, (bytes + ch341::kPacketSize - 1) / ch341::kPacketSize);
}

}  // namespace

// Every method records its call before doing anything else, so the log shows calls that fail as
// well as those that succeed.
class FakeUsbTransport final : public UsbTransport {
  public:
    explicit FakeUsbTransport(FakeUsb& usb) : usb_(usb) {}

    std::vector<UsbDeviceId> listDevices() override {
        usb_.record(CallKind::List);
        usb_.comeBackWhenDue();
        // Remembered so openDevice refuses positions the last listing did not show; a device that
        // came back after the listing cannot be opened until the bus is listed again.
        usb_.listed_ = usb_.bus.size();
        std::vector<UsbDeviceId> ids;
        for (const FakeDevice& device : usb_.bus) ids.push_back(device.id);
        return ids;
    }

    UsbError openDevice(std::size_t position) override {
        usb_.record(CallKind::Open).position = position;
        // A scripted open decides the result by itself, before the position is checked.
        if (const auto outcome = usb_.takeScript(CallKind::Open)) return outcome->error;
        if (position >= usb_.listed_ || position >= usb_.bus.size()) return UsbError::NotFound;
        // A fresh open starts with the handle present, no auto-detach and nothing claimed.
        usb_.openDevice_ = position;
        usb_.gone_ = false;
        usb_.autoDetach_ = false;
        usb_.claimed_ = false;
        return UsbError::None;
    }

    UsbError setAutoDetachKernelDriver(bool enable) override {
        usb_.record(CallKind::AutoDetach).number = enable ? 1 : 0;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        // The handle check comes first, so without an open device the answer is NoDevice even when
        // auto-detach is unsupported.
        if (!usb_.autoDetachSupported) return UsbError::NotSupported;
        usb_.autoDetach_ = enable;
        return UsbError::None;
    }

    UsbError claimInterface(int interfaceNumber) override {
        usb_.record(CallKind::Claim).number = interfaceNumber;
        if (const auto outcome = takeScript(CallKind::Claim)) return outcome->error;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        if (interfaceNumber != ch341::kInterface) return UsbError::NotFound;
        // A second claim of an already claimed interface succeeds and changes nothing.
        if (usb_.claimed_) return UsbError::None;
        FakeDevice& device = usb_.bus[*usb_.openDevice_];
        // A bound kernel driver blocks the claim with Busy unless auto-detach was switched on;
        // detachedByClaim_ records that this claim unbound it, so releaseInterface binds it again.
        if (device.kernelDriverBound) {
            // libusb's auto-detach: unbind now, bind again on release.
            if (!usb_.autoDetach_) return UsbError::Busy;
            device.kernelDriverBound = false;
            usb_.detachedByClaim_ = true;
        }
        usb_.claimed_ = true;
        return UsbError::None;
    }

    UsbError releaseInterface(int interfaceNumber) override {
        usb_.record(CallKind::Release).number = interfaceNumber;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        // Releasing when nothing is claimed, or another interface, is NotFound.
        if (!usb_.claimed_ || interfaceNumber != ch341::kInterface) return UsbError::NotFound;
        usb_.claimed_ = false;
        if (usb_.detachedByClaim_) usb_.bus[*usb_.openDevice_].kernelDriverBound = true;
        usb_.detachedByClaim_ = false;
        return UsbError::None;
    }

    TransferResult control(const ControlRequest& request, std::span<std::uint8_t> data,
                           UsbTimeout timeout) override {
        Call& call = usb_.record(CallKind::Control);
        call.request = request;
        call.length = data.size();
        call.timeout = timeout;
        const auto outcome = takeScript(CallKind::Control);
        if (outcome && outcome->error != UsbError::None) return {outcome->error, 0};
        if (const UsbError error = handleError(); error != UsbError::None) return {error, 0};
        FakeDevice& device = usb_.bus[*usb_.openDevice_];
        // The parallel-mode init request succeeds with no data phase.
        if (request == ch341::kInitParallel) return {UsbError::None, 0};
        // This vendor write stores its index as the chip's mode register, which kReadParallelMode
        // then returns; any request not handled here fails with Pipe.
        if (request.requestType == 0x40 && request.request == 0x9A && request.value == 0x2525) {
            device.mode = request.index;
            return {UsbError::None, 0};
        }
        std::uint16_t word = 0;
        if (request == ch341::kGetVersion)
            word = device.version;
        else if (request == ch341::kReadParallelMode)
            word = device.mode;
        else
            return {UsbError::Pipe, 0};
        // Both replies are one little-endian word.
        const std::uint8_t reply[] = {static_cast<std::uint8_t>(word & 0xFF),
                                      static_cast<std::uint8_t>(word >> 8)};
        // Bytes copied are the least of the caller's buffer, the two-byte reply and a scripted
        // short count; a one-byte buffer gets only the low byte.
        const std::size_t count =
            std::min({data.size(), sizeof reply,
                      outcome && outcome->transferred ? *outcome->transferred : 2});
        std::copy_n(reply, count, data.begin());
        return {UsbError::None, count};
    }

    // Synchronous: the clock jumps to the transfer's end, so each call pays the full turnaround
    // plus its packets, even when the script then fails it. On success the chip still sees the
    // whole payload, even if a scripted short count is reported.
    TransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout timeout) override {
        Call& call = usb_.record(CallKind::BulkOut);
        call.endpoint = endpoint;
        call.bytes.assign(data.begin(), data.end());
        call.timeout = timeout;
        usb_.now_ = usb_.scheduleOnBus(data.size());
        const auto outcome = takeScript(CallKind::BulkOut);
        const TransferResult result = outResult(outcome, endpoint, data.size());
        if (result.error == UsbError::None) usb_.chipTakes(data, outcome);
        return result;
    }

    // The handle is checked before the script is taken, so a refused submit does not use up a
    // scripted ordinal.
    UsbError submitBulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout timeout, std::size_t tag) override {
        Call& call = usb_.record(CallKind::BulkOut);
        call.endpoint = endpoint;
        call.bytes.assign(data.begin(), data.end());
        call.timeout = timeout;
        call.async = true;
        // libusb refuses to submit to a device that is gone.
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        const auto outcome = takeScript(CallKind::BulkOut);
        // scheduleOnBus moves busFree_ but not now_, so transfers submitted together queue back to
        // back on the bus; the timeout deadline counts from the current clock.
        FakeUsb::InFlight transfer{tag,
                                   CallKind::BulkOut,
                                   {},
                                   data.size(),
                                   outcome,
                                   usb_.scheduleOnBus(data.size()),
                                   usb_.now_ + timeout};
        // The chip takes a request as soon as it is on the bus, whether or not
        // anyone collects the answer later.
        if (outResult(outcome, endpoint, data.size()).error == UsbError::None)
            usb_.chipTakes(data, outcome);
        usb_.inFlight_.push_back(transfer);
        return UsbError::None;
    }

    // A wrong endpoint is not refused here: it replaces any script with a Pipe failure delivered
    // at completion.
    UsbError submitBulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data, UsbTimeout timeout,
                          std::size_t tag) override {
        Call& call = usb_.record(CallKind::BulkIn);
        call.endpoint = endpoint;
        call.length = data.size();
        call.timeout = timeout;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        auto outcome = takeScript(CallKind::BulkIn);
        if (endpoint != ch341::kBulkIn) outcome = Outcome::fails(UsbError::Pipe);
        usb_.inFlight_.push_back({tag, CallKind::BulkIn, data, data.size(), outcome,
                                  usb_.scheduleOnBus(data.size()), usb_.now_ + timeout});
        usb_.mostReadsInFlight_ = std::max(usb_.mostReadsInFlight_, ++usb_.readsInFlight_);
        return UsbError::None;
    }

    std::optional<Completion> awaitCompletion() override { return usb_.finishNext(); }

    // Transfers are dropped without completions, while answers_ is kept, so a later read can
    // receive an answer queued for a cancelled one.
    void cancelPending() override {
        usb_.record(CallKind::Cancel);
        // Answers not yet taken stay with the chip.
        usb_.inFlight_.clear();
        usb_.readsInFlight_ = 0;
    }

    // On re-enumeration the device is copied before unplug erases it from the bus; the handle is
    // then gone, so later calls return NoDevice until closeDevice.
    UsbError resetDevice() override {
        usb_.record(CallKind::Reset);
        if (const auto outcome = takeScript(CallKind::Reset)) return outcome->error;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        // The chip starts over: no answers held, the mode of its own reset.
        usb_.answers_.clear();
        FakeDevice& device = usb_.bus[*usb_.openDevice_];
        device.mode = device.modeAfterReset;
        if (usb_.reenumerationOnReset) {
            FakeDevice returning = device;
            usb_.unplug();
            usb_.returning_.emplace_back(usb_.now_ + *usb_.reenumerationOnReset, returning);
            return UsbError::NotFound;
        }
        return UsbError::None;
    }

    // Queued answers and the kernel-driver binding are left as they are.
    void closeDevice() override {
        usb_.record(CallKind::Close);
        usb_.inFlight_.clear();
        usb_.readsInFlight_ = 0;
        usb_.openDevice_.reset();
        usb_.claimed_ = false;
        usb_.gone_ = false;
    }

  private:
    // NoDevice both when no handle is open and when its device was unplugged.
    UsbError handleError() const {
        if (!usb_.openDevice_) return UsbError::NoDevice;
        return usb_.gone_ ? UsbError::NoDevice : UsbError::None;
    }

    // Applies a scripted outcome; an unplugging one pulls the device first.
    std::optional<Outcome> takeScript(CallKind kind) {
        auto outcome = usb_.takeScript(kind);
        if (outcome && outcome->unplug) usb_.unplug();
        return outcome;
    }

    // Checks run in order: scripted error, handle, endpoint, scripted short count.
    TransferResult outResult(const std::optional<Outcome>& outcome, std::uint8_t endpoint,
                             std::size_t size) const {
        if (outcome && outcome->error != UsbError::None) return {outcome->error, 0};
        if (const UsbError error = handleError(); error != UsbError::None) return {error, 0};
        if (endpoint != ch341::kBulkOut) return {UsbError::Pipe, 0};
        if (outcome && outcome->transferred)
            return {UsbError::None, std::min(size, *outcome->transferred)};
        return {UsbError::None, size};
    }

    FakeUsb& usb_;
};

std::unique_ptr<UsbTransport> FakeUsb::transport() {
    return std::make_unique<FakeUsbTransport>(*this);
}

std::function<void(std::chrono::milliseconds)> FakeUsb::sleeper() {
    return [this](std::chrono::milliseconds pause) { now_ += pause; };
}

// A transfer starts at the later of now plus turnaround and the bus becoming free. With turnaround
// 100 ns and packetTime 10 ns, a two-packet transfer submitted at 0 ends at 120 ns; a second one
// submitted at the same time starts at 120 and ends at 140.
std::chrono::nanoseconds FakeUsb::scheduleOnBus(std::size_t bytes) {
    const auto start = std::max(now_ + timing.turnaround, busFree_);
    busFree_ = start + static_cast<std::int64_t>(packetsOf(bytes)) * timing.packetTime;
    return busFree_;
}

void FakeUsb::chipTakes(std::span<const std::uint8_t> bytes,
                        const std::optional<Outcome>& outcome) {
    // Only a two-byte command starting with kCmdEppReadData is a read request; its second byte is
    // the answer length unless a script sets another.
    if (bytes.size() != 2 || bytes[0] != ch341::kCmdEppReadData) return;
    // A running count, so a test sees whether every byte landed in order and
    // whether an answer was taken by the read it belongs to.
    std::vector<std::uint8_t> answer(outcome && outcome->answer ? *outcome->answer : bytes[1]);
    // nextByte_ is eight bits, so the count wraps from 255 to 0 across answers.
    for (std::uint8_t& byte : answer) byte = nextByte_++;
    answers_.push_back(std::move(answer));
}

// Ends the oldest transfer and moves the clock to its end, never backward; a scripted error wins,
// then an unplugged or closed device.
std::optional<Completion> FakeUsb::finishNext() {
    if (inFlight_.empty()) return std::nullopt;
    InFlight transfer = inFlight_.front();
    inFlight_.pop_front();
    if (transfer.kind == CallKind::BulkIn) --readsInFlight_;
    now_ = std::max(now_, transfer.endsAt);
    if (transfer.outcome && transfer.outcome->error != UsbError::None)
        return Completion{transfer.tag, {transfer.outcome->error, 0}};
    if (!openDevice_ || gone_) return Completion{transfer.tag, {UsbError::NoDevice, 0}};

    if (transfer.kind == CallKind::BulkOut) {
        const std::size_t moved = transfer.outcome && transfer.outcome->transferred
                                      ? std::min(transfer.size, *transfer.outcome->transferred)
                                      : transfer.size;
        return Completion{transfer.tag, {UsbError::None, moved}};
    }
    // With no answer queued, a read waits out its timeout and ends with Timeout.
    if (answers_.empty()) {
        now_ = std::max(now_, transfer.timesOutAt);
        return Completion{transfer.tag, {UsbError::Timeout, 0}};
    }
    // An answer that fits ends the transfer with its last, short packet (or
    // exactly at its end); a longer one fills the transfer in whole packets
    // and leaves its rest for the next. A packet that does not fit the room
    // left is an overflow, and its bytes are lost, as libusb reports it.
    std::vector<std::uint8_t>& answer = answers_.front();
    // Overflow needs a longer answer and a transfer that is not a whole number of packets. For
    // 32-byte packets, a 40-byte transfer against a 100-byte answer drops 64 bytes, leaves 36 for
    // the next read and moves nothing.
    if (answer.size() > transfer.size && transfer.size % ch341::kPacketSize != 0) {
        answer.erase(answer.begin(),
                     answer.begin() + static_cast<std::ptrdiff_t>(std::min(
                                          answer.size(),
                                          transfer.size / ch341::kPacketSize * ch341::kPacketSize +
                                              ch341::kPacketSize)));
        if (answer.empty()) answers_.pop_front();
        return Completion{transfer.tag, {UsbError::Overflow, 0}};
    }
    // An answer longer than a whole-packet transfer is taken in pieces; the answer leaves the
    // queue only once emptied.
    std::size_t moved = std::min(answer.size(), transfer.size);
    if (transfer.outcome && transfer.outcome->transferred)
        moved = std::min(moved, *transfer.outcome->transferred);
    std::copy_n(answer.begin(), moved, transfer.in.begin());
    answer.erase(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(moved));
    if (answer.empty()) answers_.pop_front();
    return Completion{transfer.tag, {UsbError::None, moved}};
}

// Returning devices are appended to the end of the bus, so their position can differ from before
// the reset.
void FakeUsb::comeBackWhenDue() {
    std::erase_if(returning_, [this](const auto& entry) {
        if (entry.first > now_) return false;
        bus.push_back(entry.second);
        return true;
    });
}

// Null when no handle is open or its device was unplugged.
const FakeDevice* FakeUsb::openedDevice() const {
    if (!openDevice_ || gone_) return nullptr;
    return &bus[*openDevice_];
}

// The mark is clamped to the log size, so a mark past the end gives an empty list.
std::vector<Call> FakeUsb::callsSinceMark() const {
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, calls.size())),
            calls.end()};
}

std::vector<CallKind> FakeUsb::kindsSinceMark() const {
    std::vector<CallKind> kinds;
    for (const Call& call : callsSinceMark()) kinds.push_back(call.kind);
    return kinds;
}

std::vector<ControlRequest> FakeUsb::requestsSinceMark() const {
    std::vector<ControlRequest> requests;
    for (const Call& call : callsSinceMark())
        if (call.kind == CallKind::Control) requests.push_back(call.request);
    return requests;
}

// Erasing shifts every later device down one position; gone_ keeps the stale index from being used
// again.
void FakeUsb::unplug() {
    if (!openDevice_ || gone_) return;
    bus.erase(bus.begin() + static_cast<std::ptrdiff_t>(*openDevice_));
    gone_ = true;
}

void FakeUsb::plugBackIn(FakeDevice device) {
    bus.push_back(device);
}

// Every call of a kind is counted, scripted or not, so ordinal n always means the nth such call,
// and each script is reached at most once.
std::optional<Outcome> FakeUsb::takeScript(CallKind kind) {
    const int ordinal = counts_[kind]++;
    const auto found = scripted_.find({kind, ordinal});
    if (found == scripted_.end()) return std::nullopt;
    return found->second;
}

// With recording off, one scratch Call is reused for every call, so callers can fill in fields
// either way.
Call& FakeUsb::record(CallKind kind) {
    if (!recordCalls) {
        unrecorded_ = Call{};
        unrecorded_.kind = kind;
        return unrecorded_;
    }
    Call& call = calls.emplace_back();
    call.kind = kind;
    return call;
}

}  // namespace tarnixio::testing
