#pragma once
// A read from the CH341 with several read requests in flight: each request
// [0xAC, n] and the transfer that takes its answer are submitted ahead, so
// the chip is asked again while earlier answers are still on their way
// instead of after a full round trip per request.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "usb/ch341_protocol.h"
#include "usb/usb_transport.h"

namespace tarnixio {

class Ch341ReadPipeline {
  public:
    // `depth` requests at most in flight at once (at least 1).
    explicit Ch341ReadPipeline(std::size_t depth);

    std::size_t depth() const { return slots_.size(); }

    // Fills `buffer` in order, with requests of at most `unit` bytes (at most
    // the CH341A's 224). False on any failed, short or overlong transfer;
    // nothing is left in flight when it returns, but the chip may still hold
    // answers to requests it had already taken.
    bool read(UsbTransport& usb, std::span<std::uint8_t> buffer, std::size_t unit,
              UsbTimeout timeout);

  private:
    // One request in flight, with room for its answer: answers are taken
    // here and copied on only when they have exactly the bytes asked for.
    struct Slot {
        std::array<std::uint8_t, 2> request{};
        std::array<std::uint8_t, ch341::answerRoomFor(ch341::kCh341aReadUnit)> answer{};
        std::size_t count = 0;
        bool requestSent = false;
        bool answered = false;
    };

    std::vector<Slot> slots_;
};

}  // namespace tarnixio
