#include "usb/ch341_bridge.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tarnixio {

using namespace ch341;

Ch341Bridge::Ch341Bridge(int board, std::unique_ptr<UsbTransport> transport,
                         Diagnostics diagnostics)
    : board_(board), usb_(std::move(transport)), diagnostics_(std::move(diagnostics)) {}

Ch341Bridge::~Ch341Bridge() {
    close();
}

bool Ch341Bridge::open() {
    // A repeated open starts from a freshly found and set-up chip, so its
    // answer is always about the device as it is now.
    dropDevice();
    state_ = State::Lost;
    return openBoard(true);
}

void Ch341Bridge::close() {
    dropDevice();
    state_ = State::Closed;
}

bool Ch341Bridge::reset() {
    if (state_ == State::Closed) return false;
    // A USB reset rather than a new EPP set-up alone: after a timed-out read
    // the chip may still hold bytes that the next read would take for its own,
    // and only a reset clears them (and a stalled endpoint) for certain.
    if (state_ == State::Open && usb_->resetDevice() == UsbError::None && claim(false) &&
        initEpp(false))
        return true;
    // The chip is gone, or came back as a new device: find the board afresh.
    // Quietly, since a missing board fails every call that follows.
    dropDevice();
    state_ = State::Lost;
    return openBoard(false);
}

bool Ch341Bridge::selectAddress(std::uint8_t address) {
    const std::array<std::uint8_t, 2> command{kCmdEppWriteAddress, address};
    return state_ == State::Open && sendCommand(command);
}

bool Ch341Bridge::read(std::span<std::uint8_t> buffer) {
    if (state_ != State::Open) return false;
    for (std::size_t done = 0; done < buffer.size();) {
        const std::size_t count = std::min(readUnit_, buffer.size() - done);
        const std::array<std::uint8_t, 2> command{kCmdEppReadData,
                                                  static_cast<std::uint8_t>(count)};
        if (!sendCommand(command)) return false;
        // Straight into the caller's buffer; a short answer is a failed read.
        const TransferResult result =
            usb_->bulkIn(kBulkIn, buffer.subspan(done, count), kBulkTimeout);
        if (result.error != UsbError::None || result.transferred != count) return false;
        done += count;
    }
    return true;
}

bool Ch341Bridge::write(std::span<const std::uint8_t> data) {
    if (state_ != State::Open) return false;
    for (std::size_t done = 0; done < data.size();) {
        const FramedWrite framed = frameDataWrite(data.subspan(done), staging_);
        if (!sendCommand(std::span(staging_).first(framed.transferBytes))) return false;
        done += framed.dataBytes;
    }
    return true;
}

bool Ch341Bridge::openBoard(bool explain) {
    const std::vector<UsbDeviceId> devices = usb_->listDevices();
    const std::optional<std::size_t> position = findBoard(devices, board_);
    if (!position) {
        if (explain && onlySerialModeChips(devices))
            diagnose(
                "only a CH341 in serial mode (1a86:5523) is present; the board needs parallel mode "
                "(1a86:5512)");
        return false;
    }
    if (const UsbError error = usb_->openDevice(*position); error != UsbError::None) {
        if (explain) diagnose("cannot open the CH341 (1a86:5512)", error);
        return false;
    }
    deviceOpen_ = true;
    // Some kernels bind an SPI, parallel or serial driver to the chip; libusb
    // takes it off interface 0 on claiming and gives it back on release. Where
    // the platform cannot do that, the claim tells whether it mattered.
    usb_->setAutoDetachKernelDriver(true);
    if (!claim(explain) || !queryVersion(explain) || !initEpp(explain)) {
        dropDevice();
        return false;
    }
    state_ = State::Open;
    return true;
}

bool Ch341Bridge::claim(bool explain) {
    // Claiming an interface already held is a no-op for libusb, so this also
    // serves after a USB reset, which keeps the claim where it can.
    if (const UsbError error = usb_->claimInterface(kInterface); error != UsbError::None) {
        if (explain) diagnose("cannot claim interface 0 of the CH341", error);
        return false;
    }
    claimed_ = true;
    return true;
}

bool Ch341Bridge::queryVersion(bool explain) {
    std::array<std::uint8_t, kVersionReplySize> version{};
    const TransferResult reply = usb_->control(kGetVersion, version, kControlTimeout);
    if (reply.error != UsbError::None || reply.transferred != version.size()) {
        if (explain) diagnose("the CH341 does not answer the version request", reply.error);
        return false;
    }
    readUnit_ = readUnitFor(version[0]);
    return true;
}

bool Ch341Bridge::initEpp(bool explain) {
    const TransferResult init = usb_->control(kInitEpp, {}, kControlTimeout);
    if (init.error != UsbError::None) {
        if (explain) diagnose("the CH341 refuses EPP mode", init.error);
        return false;
    }
    return true;
}

void Ch341Bridge::dropDevice() {
    if (claimed_) usb_->releaseInterface(kInterface);
    if (deviceOpen_) usb_->closeDevice();
    claimed_ = false;
    deviceOpen_ = false;
}

bool Ch341Bridge::sendCommand(std::span<const std::uint8_t> bytes) {
    const TransferResult result = usb_->bulkOut(kBulkOut, bytes, kBulkTimeout);
    return result.error == UsbError::None && result.transferred == bytes.size();
}

void Ch341Bridge::diagnose(std::string_view what, std::optional<UsbError> error) const {
    if (!diagnostics_) return;
    std::string line = "tarnixio: board " + std::to_string(board_) + ": " + std::string(what);
    if (error) line += " (" + std::string(describe(*error)) + ")";
    diagnostics_(line);
}

}  // namespace tarnixio
