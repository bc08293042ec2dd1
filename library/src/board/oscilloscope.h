#pragma once
// Oscilloscope capture: clock, channel mode, depth, trigger, run, poll, read-out.
// The board holds all of its state; these are register sequences only.

#include <cstdint>

#include "link/link.h"

namespace tarnixio::dso {

std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board);
std::int32_t closeClock(Link& link, std::int32_t board);
std::int32_t setRange(Link& link, std::int32_t channel, std::int32_t mode, std::int32_t board);
std::int32_t setDepth(Link& link, std::int32_t depth, std::int32_t triggerPosition,
                      std::int32_t board);
std::int32_t setTrigger(Link& link, std::int32_t source, std::int32_t type, std::int32_t level,
                        std::int32_t board);
std::int32_t setLevelTrigger(Link& link, std::int32_t level, std::int32_t board);
std::int32_t setEdgeTrigger(Link& link, std::int32_t level, std::int32_t board);
std::int32_t run(Link& link, std::int32_t board);
std::int32_t isTriggered(Link& link, std::int32_t board);
std::int32_t controlRegister(Link& link, std::int32_t board);
std::int32_t forceTrigger(Link& link, std::int32_t board);
std::int32_t stop(Link& link, std::int32_t board);
std::int32_t readData(Link& link, std::uint8_t* buffer, std::int32_t count, std::int32_t pre,
                      std::int32_t board);

// Bit 7 of a status register that has been read (or -1).
constexpr std::int32_t triggeredBit(std::int32_t statusByte) {
    return statusByte < 0 ? -1 : ((statusByte & 0x80) != 0 ? 1 : 0);
}

}  // namespace tarnixio::dso
