#pragma once
// A CH341 strapped for its EPP parallel mode (or for serial mode) as the host
// sees it on the USB device layer: its vendor control requests, the EPP
// command stream on bulk OUT applied to the board's registers, the answers on
// bulk IN in 32-byte packets, the interface claim with a kernel driver bound
// to it, and the transfers (URBs) a client has in flight. No I/O: the emulated
// bus (usb_bus.h) carries the client's requests here and the results back.
//
// Every call is made under the chip's owner's lock; the board is touched only
// under the board lock handed in, which the simulator's other fronts hold too.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board.h"
#include "usb_fault.h"

namespace korvansim {

// The chip's identity and what it is strapped for.
inline constexpr std::uint16_t kChipVendor = 0x1a86;
inline constexpr std::uint16_t kParallelProduct = 0x5512;
inline constexpr std::uint16_t kSerialProduct = 0x5523;
inline constexpr std::size_t kChipPacket = 32;

// A setup packet of a control transfer.
struct UsbSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

// The outcome of a control transfer: 0 or a positive errno (EPIPE: the chip
// stalls the request), and the reply of an IN request.
struct ControlOutcome {
    int error = 0;
    std::vector<std::uint8_t> reply;
};

// A transfer submitted by a client, named by the client's own key (the address
// of its URB). `data` holds an OUT payload, and for IN the bytes received.
struct UsbTransfer {
    std::uint64_t key = 0;
    std::uint8_t endpoint = 0;
    std::size_t length = 0;  // buffer size; the most an IN transfer takes
    std::vector<std::uint8_t> data;
    int status = 0;  // 0 or a negative errno, as the kernel reports it
};

class Ch341Chip {
  public:
    using Log = std::function<void(const std::string&)>;

    static constexpr std::uint8_t kBulkOut = 0x02;
    static constexpr std::uint8_t kBulkIn = 0x82;
    static constexpr std::uint8_t kInterruptIn = 0x81;
    // A CH341A; the bridge reads 224 bytes per request from 0x0020 on.
    static constexpr std::uint16_t kVersion = 0x0030;
    static constexpr const char* kKernelDriver = "ch341-parport";

    // board is null for a chip in serial mode, which has no board behind it.
    Ch341Chip(std::uint16_t product, Board* board, std::mutex* boardLock, UsbFault fault, Log log);

    std::uint16_t product() const { return product_; }
    bool present() const { return present_; }
    // Takes the chip off the bus: what is in flight ends with ESHUTDOWN.
    void unplug();

    // Control transfer on endpoint 0; OUT requests carry `out`.
    ControlOutcome control(const UsbSetup& setup, std::span<const std::uint8_t> out);

    // Submits a transfer; 0 or a positive errno. A control transfer (endpoint
    // 0) carries its setup packet in the first 8 bytes and ends at once.
    int submit(UsbTransfer transfer);
    // Cancels a transfer still in flight; it ends with ENOENT. 0 or EINVAL.
    int discard(std::uint64_t key);
    // The next ended transfer, in the order they ended.
    std::optional<UsbTransfer> reap();
    bool hasEnded() const { return !ended_.empty(); }

    int clearHalt(std::uint8_t endpoint);
    // A port reset: the chip forgets answers, halts and a hang, and is in EPP
    // mode again; transfers in flight end as cancelled.
    int reset();

    // Interface 0 and the kernel driver the host bound to it.
    int claim(unsigned interfaceNumber);
    int release(unsigned interfaceNumber);
    std::optional<std::string> driver(unsigned interfaceNumber) const;
    int detachDriver(unsigned interfaceNumber);
    int attachDriver(unsigned interfaceNumber);
    bool claimed() const { return claimed_; }

    // What the chip has been asked, for tests: one line per control request.
    const std::vector<std::string>& controlLog() const { return controlLog_; }
    std::uint8_t parallelMode() const { return mode_; }
    unsigned readRequests() const { return readRequests_; }

  private:
    bool hasBoard() const { return board_ != nullptr; }
    ControlOutcome vendorRequest(const UsbSetup& setup);
    int submitControl(UsbTransfer transfer);
    void takeOutPackets(std::span<const std::uint8_t> payload);
    void takeCommand(std::span<const std::uint8_t> packet);
    void answerRead(std::size_t count);
    void serveIn();
    void end(UsbTransfer transfer, int status);
    void endAllInFlight(int status);
    bool faultAt(UsbFaultKind kind) const;

    std::uint16_t product_;
    Board* board_;
    std::mutex* boardLock_;
    UsbFault fault_;
    Log log_;

    bool present_ = true;
    bool driverBound_ = true;
    bool claimed_ = false;
    bool inHalted_ = false;
    bool hung_ = false;
    std::uint8_t mode_ = 0;  // EPP 1.7 after the chip's own reset
    std::uint8_t address_ = 0;
    unsigned readRequests_ = 0;

    // Answer packets waiting for IN transfers, and the transfers in flight.
    std::deque<std::vector<std::uint8_t>> inPackets_;
    std::deque<UsbTransfer> inFlightIn_;
    std::deque<UsbTransfer> inFlightOther_;  // hung OUT and interrupt IN
    std::deque<UsbTransfer> ended_;
    std::vector<std::string> controlLog_;
};

}  // namespace korvansim
