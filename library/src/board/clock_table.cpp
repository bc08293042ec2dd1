/*
 * Looks a clock code up in a fixed table of select-register pairs and writes the pair, coarse
 * register first; the logic analyser writes through writeClockSelect, while the generator reads
 * clockSelect for its own strobed sequence.
 */
#include "board/clock_table.h"

#include <array>

namespace tarnixio {
namespace {

struct ClockEntry {
    std::int32_t code;
    ClockSelect select;
};

// Codes below 100 set one fine bit and leave coarse at 0, and codes from 100 set one coarse bit
// with fine at 0: code 40 gives coarse 0, fine 64, and code 400 gives coarse 4, fine 0.
constexpr std::array<ClockEntry, 14> kClocks{{
    {4, {0, 4}},
    {8, {0, 8}},
    {10, {0, 16}},
    {20, {0, 32}},
    {40, {0, 64}},
    {80, {0, 128}},
    {100, {1, 0}},
    {200, {2, 0}},
    {400, {4, 0}},
    {800, {8, 0}},
    {1000, {16, 0}},
    {2000, {32, 0}},
    {4000, {64, 0}},
    {8000, {128, 0}},
}};

}  // namespace

std::optional<ClockSelect> clockSelect(std::int32_t code) {
    for (const ClockEntry& entry : kClocks)
        if (entry.code == code) return entry.select;
    return std::nullopt;
}

std::int32_t writeClockSelect(Link& link, std::int32_t board, std::int32_t code,
                              std::uint8_t coarseRegister, std::uint8_t fineRegister) {
    const auto select = clockSelect(code);
    if (!select) return 1;
    link.writeByte(board, coarseRegister, select->coarse);
    return link.writeByte(board, fineRegister, select->fine) ? 1 : 0;
}

}  // namespace tarnixio
