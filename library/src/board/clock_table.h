#pragma once
// The board's clock-select table, shared by the oscilloscope, the logic
// analyser and the generator: each clock code sets one bit in one of two
// select registers.

#include <cstdint>
#include <optional>

#include "link/link.h"

namespace tarnixio {

struct ClockSelect {
    std::uint8_t coarse;  // 250 / 178 / 194
    std::uint8_t fine;    // 251 / 179 / 202
};

// nullopt for a code the board does not know.
std::optional<ClockSelect> clockSelect(std::int32_t code);

// Writes the coarse then the fine select register; the board latches the clock
// on the fine one, so only that write decides the result. A code the board does
// not know writes nothing and counts as done (1).
std::int32_t writeClockSelect(Link& link, std::int32_t board, std::int32_t code,
                              std::uint8_t coarseRegister, std::uint8_t fineRegister);

}  // namespace tarnixio
