#pragma once
// Small helpers shared by the operations: byte extraction with the wrap-around
// the board expects, written register sequences, and the three-byte ring values.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "link/link.h"

namespace tarnixio {

// The low byte of any integer, negative ones included (two's complement), as
// the register primitives take it.
constexpr std::uint8_t lowByte(std::int64_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
constexpr std::uint8_t byteOf(std::int64_t value, int shift) {
    return lowByte(value >> shift);
}

struct RegisterWrite {
    std::uint8_t address;
    std::uint8_t value;
};

// Writes in order and stops at the first write that fails; later registers are
// then left alone.
inline bool writeAll(Link& link, std::int32_t board, std::initializer_list<RegisterWrite> writes) {
    for (const RegisterWrite& w : writes)
        if (!link.writeByte(board, w.address, w.value)) return false;
    return true;
}

// A write the board must confirm: the register read back holds the value.
inline bool writeAndVerify(Link& link, std::int32_t board, std::uint8_t address,
                           std::uint8_t value) {
    return link.writeByte(board, address, value) && link.readByte(board, address) == value;
}

inline std::int32_t status(bool ok) {
    return ok ? 1 : 0;
}

// A depth or trigger position as the board takes it: complemented against the
// top of the 18-bit ring, 0x3FFFF - value, high byte first. Computed as the
// board's firmware has always received it (3 - high, 255 - middle, 255 - low),
// which equals the plain complement for 0..0x3FFFF and wraps the same way
// outside it.
constexpr std::array<std::uint8_t, 3> ringComplement(std::int64_t value) {
    return {lowByte(3 - (value >> 16)), lowByte(255 - byteOf(value, 8)),
            lowByte(255 - byteOf(value, 0))};
}

}  // namespace tarnixio
