/*
 * Implements the emulated CH341's device side. Vendor control requests and the EPP command stream
 * on bulk OUT are applied to the chip's state and to the board. Read commands become queued answer
 * packets, which fill bulk IN transfers in order. Every finished transfer, whatever its endpoint
 * or status, is appended to one ended queue through end(), and reap() hands them back oldest
 * first, so a caller submits and then reaps while hasEnded() holds. The per-read faults are
 * matched against the running count of read requests, and board reads and writes happen only under
 * the lock handed in.
 */
#include "usb_chip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korvansim {
namespace {

// Vendor requests of the chip.
constexpr std::uint8_t kVendorIn = 0xC0;
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kGetVersion = 0x5F;
constexpr std::uint8_t kReadRegisters = 0x95;
constexpr std::uint8_t kWriteRegisters = 0x9A;
constexpr std::uint8_t kInitParallel = 0xB1;
// The register pair that holds the parallel mode, in the value of 0x95/0x9A.
constexpr std::uint16_t kModeRegisters = 0x2525;
constexpr std::uint8_t kHighestMode = 2;  // EPP 1.7, EPP 1.9, MEM

// EPP commands on bulk OUT, one per packet.
constexpr std::uint8_t kWriteData = 0xA6;
constexpr std::uint8_t kWriteAddress = 0xA7;
constexpr std::uint8_t kReadData = 0xAC;

// Standard requests a host may send to any device.
constexpr std::uint8_t kStandardIn = 0x80;
constexpr std::uint8_t kGetStatus = 0x00;

// Formats value as lowercase hex, zero-padded to digits places; e.g. hex(0x5512, 4) gives "5512"
// and hex(0x5f, 2) gives "5f".
std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

}  // namespace

Ch341Chip::Ch341Chip(std::uint16_t product, Board* board, std::mutex* boardLock, UsbFault fault,
                     Log log)
    : product_(product), board_(board), boardLock_(boardLock), fault_(fault), log_(std::move(log)) {
    // An empty Log is replaced by a no-op, so every later log_ call can be made without a check.
    if (!log_) log_ = [](const std::string&) {};
}

// True only at the read whose count equals atRead; readRequests_ is raised before answerRead runs,
// so atRead 1 strikes at the first read request and later reads go on normally.
bool Ch341Chip::faultAt(UsbFaultKind kind) const {
    return fault_.kind == kind && readRequests_ == fault_.atRead;
}

void Ch341Chip::unplug() {
    // A second unplug returns here, so in-flight transfers end and the message is logged once.
    if (!present_) return;
    present_ = false;
    endAllInFlight(-ESHUTDOWN);
    inPackets_.clear();
    log_("usb: the CH341 " + hex(product_, 4) + " left the bus");
}

ControlOutcome Ch341Chip::control(const UsbSetup& setup, std::span<const std::uint8_t> out) {
    // An absent chip neither records the request nor answers it.
    if (!present_) return {ENODEV, {}};
    (void)out;
    // The request is logged before hung_ is checked, so a hung chip still records what it was
    // asked; e.g. a version read of 2 bytes logs "c0/5f 0000 0000 2".
    controlLog_.push_back(hex(setup.requestType, 2) + "/" + hex(setup.request, 2) + " " +
                          hex(setup.value, 4) + " " + hex(setup.index, 4) + " " +
                          std::to_string(setup.length));
    if (hung_) return {ETIMEDOUT, {}};
    if (setup.requestType == kStandardIn && setup.request == kGetStatus)
        return {0, {0, 0}};  // bus-powered, no remote wake-up
    ControlOutcome outcome = vendorRequest(setup);
    // The reply is cut to the host's length; a version read with length 1 gets only the low byte.
    if (outcome.reply.size() > setup.length) outcome.reply.resize(setup.length);
    if (outcome.error == EPIPE) log_("usb: the CH341 refuses request " + controlLog_.back());
    return outcome;
}

ControlOutcome Ch341Chip::vendorRequest(const UsbSetup& setup) {
    // Only the parallel product answers the mode and init requests; the serial chip answers the
    // version read alone and stalls the rest.
    const bool parallel = product_ == kParallelProduct;
    if (setup.requestType == kVendorIn && setup.request == kGetVersion)
        return {0, {static_cast<std::uint8_t>(kVersion), static_cast<std::uint8_t>(kVersion >> 8)}};
    if (setup.requestType == kVendorIn && setup.request == kReadRegisters &&
        setup.value == kModeRegisters && parallel)
        return {0, {mode_, mode_}};
    if (setup.requestType == kVendorOut && setup.request == kWriteRegisters &&
        setup.value == kModeRegisters && parallel) {
        // Both bytes of index must carry the same mode: 0x0101 sets mode 1, while 0x0102, or
        // 0x0303 with a mode above 2, is stalled and the mode stays.
        const auto mode = static_cast<std::uint8_t>(setup.index & 0xff);
        if (fault_.kind == UsbFaultKind::RefuseMode || mode != setup.index >> 8 ||
            mode > kHighestMode)
            return {EPIPE, {}};
        mode_ = mode;
        return {};
    }
    if (setup.requestType == kVendorOut && setup.request == kInitParallel && parallel) {
        // The mode rides in the high byte of value and the low byte must be 0x02; e.g. 0x0102
        // selects mode 1, while 0x0101 is stalled.
        const auto mode = static_cast<std::uint8_t>(setup.value >> 8);
        if (fault_.kind == UsbFaultKind::RefuseInit || (setup.value & 0xff) != 0x02 ||
            mode > kHighestMode)
            return {EPIPE, {}};
        // The init pulses RST#; the board model keeps its registers, as a
        // board that does not wire RST# would.
        mode_ = mode;
        return {};
    }
    // Every other request, on either product, is stalled with EPIPE.
    return {EPIPE, {}};
}

int Ch341Chip::submit(UsbTransfer transfer) {
    // Endpoints 0 and 0x80 both mean control; endpoints the descriptors do not list fail with
    // ENOENT, and nothing is queued.
    if (!present_) return ENODEV;
    const std::uint8_t endpoint = transfer.endpoint;
    if (endpoint == 0 || endpoint == 0x80) return submitControl(std::move(transfer));
    if (endpoint != kBulkOut && endpoint != kBulkIn && endpoint != kInterruptIn) return ENOENT;
    if (endpoint == kBulkOut) {
        // A hung chip, or one with no board, keeps the OUT transfer in flight without finishing
        // it; it ends only through discard, release, reset or unplug.
        if (hung_ || !hasBoard()) {
            inFlightOther_.push_back(std::move(transfer));
            return 0;
        }
        // Commands are applied before the OUT transfer ends, and serveIn then runs, so answers
        // that a read command queued fill waiting IN transfers within the same call.
        takeOutPackets(transfer.data);
        // A chip that left the bus in the middle of the transfer ends it as
        // the host controller does, with the rest.
        end(std::move(transfer), present_ ? 0 : -ESHUTDOWN);
        serveIn();
        return 0;
    }
    if (endpoint == kInterruptIn) {
        // The chip's status interrupt has nothing to report to this host.
        inFlightOther_.push_back(std::move(transfer));
        return 0;
    }
    // An IN transfer starts empty; data gathers the received bytes until length is reached.
    transfer.data.clear();
    // While bulk IN is halted, each new transfer ends at once with -EPIPE, until clearHalt or
    // reset clears inHalted_.
    if (inHalted_) {
        end(std::move(transfer), -EPIPE);
        return 0;
    }
    inFlightIn_.push_back(std::move(transfer));
    serveIn();
    return 0;
}

int Ch341Chip::submitControl(UsbTransfer transfer) {
    // The buffer holds the setup packet, then the data stage.
    constexpr std::size_t kSetupSize = 8;
    if (transfer.data.size() < kSetupSize) return EINVAL;
    // Setup fields are little-endian: bytes 2–3 hold value, 4–5 index and 6–7 length.
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(transfer.data[at] | transfer.data[at + 1] << 8);
    };
    const UsbSetup setup{transfer.data[0], transfer.data[1], word(2), word(4), word(6)};
    // length counts the whole buffer, so a setup asking for more than fits after the 8 setup bytes
    // is refused; e.g. length 10 allows a wLength of at most 2.
    if (kSetupSize + setup.length > transfer.length) return EINVAL;
    const std::vector<std::uint8_t> out(transfer.data.begin() + kSetupSize, transfer.data.end());
    const ControlOutcome outcome = control(setup, out);
    // The buffer is cut back to the setup packet and refilled. An IN request (bit 7 of
    // requestType) gets the reply, even an empty one on error; an OUT request gets the sent data
    // back, but only on success.
    transfer.data.resize(kSetupSize);
    if (setup.requestType & 0x80) {
        transfer.data.insert(transfer.data.end(), outcome.reply.begin(), outcome.reply.end());
    } else if (outcome.error == 0) {
        transfer.data.insert(transfer.data.end(), out.begin(), out.end());
    }
    // The positive errno becomes the kernel's negative status; a control transfer always ends
    // within this call, even when stalled.
    end(std::move(transfer), -outcome.error);
    return 0;
}

void Ch341Chip::takeOutPackets(std::span<const std::uint8_t> payload) {
    // The payload is cut into 32-byte packets of one command each; e.g. 70 bytes give 32, 32 and
    // 6. The loop stops as soon as a read fault unplugs or hangs the chip, dropping the later
    // packets.
    for (std::size_t at = 0; at < payload.size() && present_ && !hung_; at += kChipPacket)
        takeCommand(payload.subspan(at, std::min(kChipPacket, payload.size() - at)));
}

void Ch341Chip::takeCommand(std::span<const std::uint8_t> packet) {
    if (packet.empty()) return;
    const auto rest = packet.subspan(1);
    switch (packet[0]) {
        case kWriteAddress:
            // Every byte after the command is an address cycle; the last stays.
            if (!rest.empty()) address_ = rest.back();
            return;
        case kWriteData: {
            // Each data byte is a write cycle to the same latched address; board_ is non-null here
            // because submit reaches this path only when hasBoard() holds.
            const std::scoped_lock lock(*boardLock_);
            for (const std::uint8_t value : rest) board_->write(address_, value);
            return;
        }
        case kReadData:
            // Only the first byte after the command counts, as the number of bytes asked (0 to
            // 255); the request is counted even when a fault then strikes.
            if (!rest.empty()) {
                ++readRequests_;
                answerRead(rest[0]);
            }
            return;
        default:
            log_("usb: unknown EPP command byte " + hex(packet[0], 2) + " ignored");
            return;
    }
}

void Ch341Chip::answerRead(std::size_t count) {
    // Only one fault kind is set, so at most one of these branches fires; unplug, hang and stall
    // return without reading the board.
    if (faultAt(UsbFaultKind::Unplug)) {
        unplug();
        return;
    }
    if (faultAt(UsbFaultKind::Hang)) {
        log_("usb: the CH341 hangs");
        hung_ = true;
        return;
    }
    if (faultAt(UsbFaultKind::Stall)) {
        log_("usb: bulk IN stalls");
        inHalted_ = true;
        // Waiting IN transfers end with -EPIPE, and no answer is queued for this read.
        while (!inFlightIn_.empty()) {
            end(std::move(inFlightIn_.front()), -EPIPE);
            inFlightIn_.pop_front();
        }
        return;
    }
    std::size_t answered = count;
    // e.g. a read of 4 answers 3 bytes with Short, and 5 with Long.
    if (faultAt(UsbFaultKind::Short)) answered = count - 1;
    if (faultAt(UsbFaultKind::Long)) answered = count + 1;

    std::vector<std::uint8_t> bytes(answered);
    {
        const std::scoped_lock lock(*boardLock_);
        // Every byte reads the one latched address, so a multi-byte read streams a single
        // register.
        for (std::uint8_t& b : bytes) b = board_->read(address_);
    }
    // Packets of 32 bytes; an answer that fills its last packet ends without
    // a zero-length packet, so the host knows its length only from the request.
    for (std::size_t at = 0; at < bytes.size(); at += kChipPacket) {
        // e.g. 70 bytes go out as 32, 32 and 6, and 64 bytes as exactly two full packets.
        const auto end =
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + kChipPacket, bytes.size()));
        inPackets_.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), end);
    }
    // A read of 0 bytes queues one zero-length packet, which, being short, ends the next IN
    // transfer empty.
    if (bytes.empty()) inPackets_.emplace_back();
}

void Ch341Chip::serveIn() {
    // A transfer ends when its buffer is full or a short packet came; one
    // that cannot take a whole packet ends with an overflow.
    while (!hung_ && !inFlightIn_.empty() && !inPackets_.empty()) {
        // One transfer may take several packets, each used whole or cut at the transfer's room.
        UsbTransfer& transfer = inFlightIn_.front();
        const std::vector<std::uint8_t>& packet = inPackets_.front();
        // e.g. a transfer of length 64 takes two full packets and ends with 0. One of length 40
        // takes 32, then has room 8 for the next 32-byte packet, takes 8 bytes and ends with
        // -EOVERFLOW; the other 24 bytes are lost.
        const std::size_t room = transfer.length - transfer.data.size();
        const bool overflow = packet.size() > room;
        const std::size_t taken = std::min(room, packet.size());
        transfer.data.insert(transfer.data.end(), packet.begin(),
                             packet.begin() + static_cast<std::ptrdiff_t>(taken));
        const bool shortPacket = packet.size() < kChipPacket;
        inPackets_.pop_front();
        if (overflow || shortPacket || transfer.data.size() == transfer.length) {
            end(std::move(transfer), overflow ? -EOVERFLOW : 0);
            inFlightIn_.pop_front();
        }
    }
}

void Ch341Chip::end(UsbTransfer transfer, int status) {
    // Every ending goes through here, so ended_ keeps the order in which transfers ended, and reap
    // returns them in that order.
    transfer.status = status;
    ended_.push_back(std::move(transfer));
}

void Ch341Chip::endAllInFlight(int status) {
    // IN transfers end before the others, and each queue ends in submission order.
    for (auto* queue : {&inFlightIn_, &inFlightOther_}) {
        while (!queue->empty()) {
            end(std::move(queue->front()), status);
            queue->pop_front();
        }
    }
}

int Ch341Chip::discard(std::uint64_t key) {
    // Only a transfer still in flight can be cancelled; one already in ended_ is not found and
    // gives EINVAL. The cancelled one is appended to ended_ with -ENOENT, so it is still reaped.
    for (auto* queue : {&inFlightIn_, &inFlightOther_}) {
        const auto found = std::ranges::find(*queue, key, &UsbTransfer::key);
        if (found == queue->end()) continue;
        end(std::move(*found), -ENOENT);
        queue->erase(found);
        return 0;
    }
    return EINVAL;
}

std::optional<UsbTransfer> Ch341Chip::reap() {
    if (ended_.empty()) return std::nullopt;
    UsbTransfer next = std::move(ended_.front());
    ended_.pop_front();
    return next;
}

int Ch341Chip::clearHalt(std::uint8_t endpoint) {
    // Clearing bulk OUT or interrupt IN succeeds without changing anything; on a hung chip any
    // endpoint times out.
    if (!present_) return ENODEV;
    if (endpoint != kBulkOut && endpoint != kBulkIn && endpoint != kInterruptIn) return ENOENT;
    if (hung_) return ETIMEDOUT;
    if (endpoint == kBulkIn) inHalted_ = false;
    return 0;
}

int Ch341Chip::reset() {
    // The chip stays present, in-flight transfers end as cancelled, and the mode returns to 0. The
    // latched address, read count, claim and driver binding are kept, so a per-read fault that has
    // already struck does not strike again.
    if (!present_) return ENODEV;
    endAllInFlight(-ENOENT);
    inPackets_.clear();
    inHalted_ = false;
    hung_ = false;
    mode_ = 0;
    return 0;
}

int Ch341Chip::claim(unsigned interfaceNumber) {
    if (!present_) return ENODEV;
    if (interfaceNumber != 0) return ENOENT;
    // The interface cannot be claimed while the kernel driver is bound; detachDriver comes first.
    // Claiming again while already claimed succeeds.
    if (driverBound_) return EBUSY;
    claimed_ = true;
    return 0;
}

int Ch341Chip::release(unsigned interfaceNumber) {
    if (!present_) return ENODEV;
    if (interfaceNumber != 0 || !claimed_) return EINVAL;
    claimed_ = false;
    // Releasing cancels every transfer in flight with -ENOENT, while queued answers stay.
    endAllInFlight(-ENOENT);
    return 0;
}

std::optional<std::string> Ch341Chip::driver(unsigned interfaceNumber) const {
    // Answers even after unplug, since present_ is not checked.
    if (interfaceNumber != 0 || !driverBound_) return std::nullopt;
    return std::string(kKernelDriver);
}

int Ch341Chip::detachDriver(unsigned interfaceNumber) {
    if (!present_) return ENODEV;
    if (interfaceNumber != 0) return EINVAL;
    if (!driverBound_) return ENODATA;
    driverBound_ = false;
    return 0;
}

int Ch341Chip::attachDriver(unsigned interfaceNumber) {
    if (!present_) return ENODEV;
    if (interfaceNumber != 0) return EINVAL;
    // Binding fails while the interface is claimed, and claim fails while bound, so the two never
    // hold at once.
    if (claimed_) return EBUSY;
    driverBound_ = true;
    return 0;
}

}  // namespace korvansim
