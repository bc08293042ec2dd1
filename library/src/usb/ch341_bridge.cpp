#include "usb/ch341_bridge.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

namespace tarnixio {

using namespace ch341;

Ch341Bridge::Ch341Bridge(int board, std::unique_ptr<UsbTransport> transport,
                         Diagnostics diagnostics, Options options)
    : board_(board),
      usb_(std::move(transport)),
      diagnostics_(std::move(diagnostics)),
      options_(std::move(options)),
      reads_(options_.readDepth) {
    if (!options_.sleep)
        options_.sleep = [](std::chrono::milliseconds pause) {
            std::this_thread::sleep_for(pause);
        };
}

Ch341Bridge::~Ch341Bridge() {
    close();
}

bool Ch341Bridge::open() {
    // A repeated open starts from a freshly found and set-up chip, so its
    // answer is always about the device as it is now.
    dropDevice();
    state_ = State::Lost;
    return openBoard(SetUp::AtOpen);
}

void Ch341Bridge::close() {
    dropDevice();
    state_ = State::Closed;
}

bool Ch341Bridge::reset() {
    if (state_ == State::Closed) return false;
    const bool wasOpen = state_ == State::Open;
    // A USB reset rather than a new parallel set-up: after a failed read the
    // chip may still hold answers that the next read would take for its own,
    // and only a reset clears them (and a stalled endpoint) for certain.
    if (wasOpen && usb_->resetDevice() == UsbError::None && claim(false) && restoreEppMode()) {
        answersMayLinger_ = false;
        return true;
    }
    // The chip is gone, or came back as a new device: find the board afresh.
    // Quietly, since a missing board fails every call that follows.
    dropDevice();
    state_ = State::Lost;
    // A chip that was just held gets a moment to enumerate again; one that was
    // already missing is looked for once, so calls without a board stay quick.
    return wasOpen ? findBoardAgain() : openBoard(SetUp::AfterReset);
}

bool Ch341Bridge::selectAddress(std::uint8_t address) {
    const std::array<std::uint8_t, 2> command{kCmdEppWriteAddress, address};
    return usable() && sendCommand(command);
}

bool Ch341Bridge::read(std::span<std::uint8_t> buffer) {
    if (!usable()) return false;
    if (reads_.read(*usb_, buffer, readUnit_, kBulkTimeout)) return true;
    answersMayLinger_ = true;
    return false;
}

bool Ch341Bridge::write(std::span<const std::uint8_t> data) {
    if (!usable()) return false;
    for (std::size_t done = 0; done < data.size();) {
        const FramedWrite framed = frameDataWrite(data.subspan(done), staging_);
        if (!sendCommand(std::span(staging_).first(framed.transferBytes))) return false;
        done += framed.dataBytes;
    }
    return true;
}

bool Ch341Bridge::openBoard(SetUp setUp) {
    const bool explain = setUp == SetUp::AtOpen;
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
    if (!claim(explain) || !queryVersion(explain)) {
        dropDevice();
        return false;
    }
    if (!(setUp == SetUp::AtOpen ? setUpParallelPort(true) : restoreEppMode())) {
        dropDevice();
        return false;
    }
    answersMayLinger_ = false;
    state_ = State::Open;
    return true;
}

bool Ch341Bridge::findBoardAgain() {
    for (auto waited = std::chrono::milliseconds::zero();; waited += kReenumerationPoll) {
        if (openBoard(SetUp::AfterReset)) return true;
        if (waited >= kReenumerationWait) return false;
        options_.sleep(kReenumerationPoll);
    }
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
    readUnit_ = readUnitFor(chipVersion(version));
    return true;
}

bool Ch341Bridge::setUpParallelPort(bool explain) {
    // The chip vendor's own sequence: the mode first, then the init. Not every
    // driver for the chip sends the mode, and the init alone has been seen to
    // work, so a refusal is reported but does not stop the set-up.
    const TransferResult mode = usb_->control(kSetParallelMode, {}, kControlTimeout);
    if (mode.error != UsbError::None && explain)
        diagnose("the CH341 refuses the parallel mode request; going on with the init", mode.error);
    const TransferResult init = usb_->control(kInitParallel, {}, kControlTimeout);
    if (init.error != UsbError::None) {
        if (explain) diagnose("the CH341 refuses EPP mode", init.error);
        return false;
    }
    return true;
}

bool Ch341Bridge::restoreEppMode() {
    // The parallel init pulses RST#, which would clear the board's registers
    // in the middle of a set-up, and the chip comes out of its own reset in
    // EPP mode; so after a reset the init is sent only when the chip says it
    // is in another mode, or when the installation asks for it every time.
    if (options_.parallelInitOnReset) return setUpParallelPort(false);
    switch (reportedMode()) {
        case ModeReport::Epp:
            return true;
        case ModeReport::Other:
            return setUpParallelPort(false);
        case ModeReport::Gone:
            return false;
    }
    return false;
}

Ch341Bridge::ModeReport Ch341Bridge::reportedMode() {
    std::array<std::uint8_t, kParallelModeReplySize> mode{};
    const TransferResult reply = usb_->control(kReadParallelMode, mode, kControlTimeout);
    if (reply.error == UsbError::NoDevice || reply.error == UsbError::NotFound)
        return ModeReport::Gone;
    // A chip that does not answer is taken to be in EPP mode, its mode after
    // its own reset; the next transfer shows whether it is usable.
    if (reply.error != UsbError::None || reply.transferred != mode.size()) {
        diagnose("the CH341 does not report its parallel mode after a reset; taken as EPP",
                 reply.error == UsbError::None ? std::nullopt : std::optional(reply.error));
        return ModeReport::Epp;
    }
    return isEppMode(mode) ? ModeReport::Epp : ModeReport::Other;
}

void Ch341Bridge::dropDevice() {
    if (claimed_) usb_->releaseInterface(kInterface);
    if (deviceOpen_) usb_->closeDevice();
    claimed_ = false;
    deviceOpen_ = false;
}

bool Ch341Bridge::usable() const {
    return state_ == State::Open && !answersMayLinger_;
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
