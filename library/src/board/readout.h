#pragma once
// Reading a capture back from a ring memory: where to start, and the read-out
// sequence shared by the oscilloscope and the logic analyser.

#include <array>
#include <cstdint>

#include "link/link.h"

namespace tarnixio {

struct ReadoutRegisters {
    std::array<std::uint8_t, 3> writePointer;  // bits 16..23, 8..15, 0..7
    std::array<std::uint8_t, 3> readStart;     // bits 16..23, 8..15, 0..7, written in this order
    std::uint8_t control;                      // 2 = read-out, 0 = idle
    std::uint8_t data;
};

inline constexpr ReadoutRegisters kDsoReadout{{224, 225, 226}, {240, 241, 242}, 254, 255};
inline constexpr ReadoutRegisters kLaReadout{{184, 185, 186}, {166, 165, 164}, 167, 168};

// Start of the read-out: `count + pre` points before the write pointer, moved
// up by one ring length (0x40000) unless the difference is a small negative
// number (-2048..-1), which the board takes as it is. Unsigned 32-bit.
std::uint32_t readStartAddress(std::uint32_t writePointer, std::int32_t count, std::int32_t pre);

// Reads 2*count + 8 bytes into buffer. 1 on success; 0 when the arguments
// cannot describe a buffer, the read start cannot be written, read-out mode
// cannot be set or the samples cannot be read.
std::int32_t readOut(Link& link, std::int32_t board, const ReadoutRegisters& regs,
                     std::uint8_t* buffer, std::int32_t count, std::int32_t pre);

}  // namespace tarnixio
