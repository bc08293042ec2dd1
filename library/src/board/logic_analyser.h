#pragma once
// Logic analyser and the 16-bit digital output word. The same patterns as the
// oscilloscope on their own block of registers; no state in the library.

#include <cstdint>

#include "link/link.h"

namespace tarnixio::la {

std::int32_t run(Link& link, std::int32_t board);
std::int32_t isTriggered(Link& link, std::int32_t board);
std::int32_t isStopped(Link& link, std::int32_t board);
std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board);
std::int32_t closeClock(Link& link, std::int32_t board);
std::int32_t setDepth(Link& link, std::int32_t depth, std::int32_t secondDepth, std::int32_t board);
std::int32_t setTriggerPins(Link& link, std::int32_t mask, std::int32_t board);
std::int32_t setTriggerData(Link& link, std::int32_t pattern, std::int32_t mode,
                            std::int32_t board);
std::int32_t readData(Link& link, std::uint8_t* buffer, std::int32_t count, std::int32_t pre,
                      std::int32_t board);
// Writes the output word high byte first and checks each byte read back.
std::int32_t setOutputWord(Link& link, std::int32_t value, std::int32_t board);

}  // namespace tarnixio::la
