#include "fake_usb.h"

#include <algorithm>

#include "usb/ch341_protocol.h"

namespace tarnixio::testing {

class FakeUsbTransport final : public UsbTransport {
  public:
    explicit FakeUsbTransport(FakeUsb& usb) : usb_(usb) {}

    std::vector<UsbDeviceId> listDevices() override {
        usb_.record(CallKind::List);
        usb_.listed_ = usb_.bus.size();
        std::vector<UsbDeviceId> ids;
        for (const FakeDevice& device : usb_.bus) ids.push_back(device.id);
        return ids;
    }

    UsbError openDevice(std::size_t position) override {
        usb_.record(CallKind::Open).position = position;
        if (const auto outcome = usb_.takeScript(CallKind::Open)) return outcome->error;
        if (position >= usb_.listed_) return UsbError::NotFound;
        usb_.openDevice_ = position;
        usb_.gone_ = false;
        usb_.autoDetach_ = false;
        usb_.claimed_ = false;
        return UsbError::None;
    }

    UsbError setAutoDetachKernelDriver(bool enable) override {
        usb_.record(CallKind::AutoDetach).number = enable ? 1 : 0;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        if (!usb_.autoDetachSupported) return UsbError::NotSupported;
        usb_.autoDetach_ = enable;
        return UsbError::None;
    }

    UsbError claimInterface(int interfaceNumber) override {
        usb_.record(CallKind::Claim).number = interfaceNumber;
        if (const auto outcome = takeScript(CallKind::Claim)) return outcome->error;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        if (interfaceNumber != ch341::kInterface) return UsbError::NotFound;
        if (usb_.claimed_) return UsbError::None;
        FakeDevice& device = usb_.bus[*usb_.openDevice_];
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
        if (!usb_.claimed_ || interfaceNumber != ch341::kInterface) return UsbError::NotFound;
        usb_.claimed_ = false;
        if (usb_.detachedByClaim_) usb_.bus[*usb_.openDevice_].kernelDriverBound = true;
        usb_.detachedByClaim_ = false;
        return UsbError::None;
    }

    TransferResult control(const ControlRequest& request, std::span<std::uint8_t> data,
                           UsbTimeout) override {
        Call& call = usb_.record(CallKind::Control);
        call.request = request;
        call.length = data.size();
        const auto outcome = takeScript(CallKind::Control);
        if (outcome && outcome->error != UsbError::None) return {outcome->error, 0};
        if (const UsbError error = handleError(); error != UsbError::None) return {error, 0};
        if (request == ch341::kInitEpp) return {UsbError::None, 0};
        if (request != ch341::kGetVersion) return {UsbError::Pipe, 0};
        const std::uint8_t reply[] = {usb_.bus[*usb_.openDevice_].version, 0x00};
        const std::size_t count =
            std::min({data.size(), sizeof reply,
                      outcome && outcome->transferred ? *outcome->transferred : 2});
        std::copy_n(reply, count, data.begin());
        return {UsbError::None, count};
    }

    TransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout) override {
        Call& call = usb_.record(CallKind::BulkOut);
        call.endpoint = endpoint;
        call.bytes.assign(data.begin(), data.end());
        return bulkOutcome(CallKind::BulkOut, endpoint, data.size());
    }

    TransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data,
                          UsbTimeout) override {
        Call& call = usb_.record(CallKind::BulkIn);
        call.endpoint = endpoint;
        call.length = data.size();
        const TransferResult result = bulkOutcome(CallKind::BulkIn, endpoint, data.size());
        // A running count, so a test sees whether every byte landed in order.
        for (std::size_t i = 0; i < result.transferred; ++i) data[i] = usb_.nextByte_++;
        return result;
    }

    UsbError resetDevice() override {
        usb_.record(CallKind::Reset);
        if (const auto outcome = takeScript(CallKind::Reset)) return outcome->error;
        if (const UsbError error = handleError(); error != UsbError::None) return error;
        return usb_.resetNeedsReenumeration ? UsbError::NotFound : UsbError::None;
    }

    void closeDevice() override {
        usb_.record(CallKind::Close);
        usb_.openDevice_.reset();
        usb_.claimed_ = false;
        usb_.gone_ = false;
    }

  private:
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

    TransferResult bulkOutcome(CallKind kind, std::uint8_t endpoint, std::size_t size) {
        const auto outcome = takeScript(kind);
        if (outcome && outcome->error != UsbError::None) return {outcome->error, 0};
        if (const UsbError error = handleError(); error != UsbError::None) return {error, 0};
        const std::uint8_t expected = kind == CallKind::BulkOut ? ch341::kBulkOut : ch341::kBulkIn;
        if (endpoint != expected) return {UsbError::Pipe, 0};
        if (outcome && outcome->transferred)
            return {UsbError::None, std::min(size, *outcome->transferred)};
        return {UsbError::None, size};
    }

    FakeUsb& usb_;
};

std::unique_ptr<UsbTransport> FakeUsb::transport() {
    return std::make_unique<FakeUsbTransport>(*this);
}

const FakeDevice* FakeUsb::openedDevice() const {
    if (!openDevice_ || gone_) return nullptr;
    return &bus[*openDevice_];
}

std::vector<Call> FakeUsb::callsSinceMark() const {
    return {calls.begin() + static_cast<std::ptrdiff_t>(mark_), calls.end()};
}

std::vector<CallKind> FakeUsb::kindsSinceMark() const {
    std::vector<CallKind> kinds;
    for (const Call& call : callsSinceMark()) kinds.push_back(call.kind);
    return kinds;
}

void FakeUsb::unplug() {
    if (!openDevice_ || gone_) return;
    bus.erase(bus.begin() + static_cast<std::ptrdiff_t>(*openDevice_));
    gone_ = true;
}

void FakeUsb::plugBackIn(FakeDevice device) {
    bus.push_back(device);
}

std::optional<Outcome> FakeUsb::takeScript(CallKind kind) {
    const int ordinal = counts_[kind]++;
    const auto found = scripted_.find({kind, ordinal});
    if (found == scripted_.end()) return std::nullopt;
    return found->second;
}

Call& FakeUsb::record(CallKind kind) {
    Call& call = calls.emplace_back();
    call.kind = kind;
    return call;
}

}  // namespace tarnixio::testing
