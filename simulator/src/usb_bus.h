#pragma once
// An emulated USB bus with CH341 chips on it, below an unmodified libusb: a
// umockdev testbed holds each chip's sysfs entry and device node, and serves
// the usbdevfs ioctls a client sends to the node (the client runs with the
// variables of environment() set). The ioctls arrive on umockdev's own worker
// thread; the bus serialises them with a lock of its own, and the chips touch
// the board only under the board lock.
//
// The device node is a pipe whose write readiness tells a waiting libusb that
// a transfer has ended: libusb polls the node for POLLOUT and reaps only then,
// so a node that is always ready would spin a client core while it waits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board.h"
#include "usb_chip.h"

namespace korvansim {

class UsbBus {
  public:
    using Log = Ch341Chip::Log;

    // Creates the testbed (a fresh folder) and sets UMOCKDEV_DIR in this
    // process's environment, as umockdev does. Throws std::runtime_error.
    explicit UsbBus(Log log);
    ~UsbBus();
    UsbBus(const UsbBus&) = delete;
    UsbBus& operator=(const UsbBus&) = delete;

    // Plugs a chip in; it is listed after those plugged in before. board and
    // boardLock may be null for a chip in serial mode. Returns its index.
    std::size_t plug(std::uint16_t product, Board* board, std::mutex* boardLock, UsbFault fault);
    // Takes a chip off the bus: gone from the listing, every request ENODEV.
    void unplug(std::size_t chip);

    // Runs f on a chip under the bus lock.
    template <typename F>
    auto withChip(std::size_t chip, F&& f) {
        const std::scoped_lock lock(mutex_);
        return f(chipAt(chip));
    }

    // True when this process runs with umockdev's preload library, so its
    // own libusb sees the emulated bus instead of the machine's.
    static bool clientSideEmulated();

    // The KEY=VALUE lines a client process needs to see this bus.
    std::vector<std::string> environment() const;
    std::string root() const;

  private:
    struct Node;
    Ch341Chip& chipAt(std::size_t chip);
    // Takes a node that lost its chip off the testbed's listing.
    void removeNode(Node& node);

    struct Testbed;
    std::unique_ptr<Testbed> testbed_;
    Log log_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace korvansim
