#include "board/readout.h"

#include <limits>
#include <span>

#include "board/registers.h"

namespace tarnixio {
namespace {

constexpr std::uint32_t kRingLength = 0x40000;
constexpr std::uint32_t kTakenAsIs = 0xFFFFF800;  // -2048 as unsigned
// The board keeps streaming a little after read-out mode ends; these bytes are
// drained and dropped so the next read-out starts clean.
constexpr std::size_t kTrailingBytes = 64;

std::uint32_t readWritePointer(Link& link, std::int32_t board, const ReadoutRegisters& regs) {
    bool ok = true;
    std::uint32_t pointer = 0;
    for (const std::uint8_t address : regs.writePointer) {
        const std::int32_t byte = link.readByte(board, address);
        ok = ok && byte >= 0;
        pointer = (pointer << 8) | static_cast<std::uint8_t>(byte);
    }
    return ok ? pointer : 0xFFFFFFFFu;  // an unreadable pointer counts as -1
}

}  // namespace

std::uint32_t readStartAddress(std::uint32_t writePointer, std::int32_t count, std::int32_t pre) {
    std::uint32_t start =
        writePointer - static_cast<std::uint32_t>(count) - static_cast<std::uint32_t>(pre);
    if (start < kTakenAsIs) start += kRingLength;
    return start;
}

std::int32_t readOut(Link& link, std::int32_t board, const ReadoutRegisters& regs,
                     std::uint8_t* buffer, std::int32_t count, std::int32_t pre) {
    const std::int64_t bytes = 2 * static_cast<std::int64_t>(count) + 8;
    if (buffer == nullptr || bytes < 0 || bytes > std::numeric_limits<std::int32_t>::max())
        return 0;

    const std::uint32_t start = readStartAddress(readWritePointer(link, board, regs), count, pre);
    if (!writeAll(link, board,
                  {{regs.readStart[0], byteOf(start, 16)},
                   {regs.readStart[1], byteOf(start, 8)},
                   {regs.readStart[2], byteOf(start, 0)}}))
        return 0;

    const bool readOutMode = link.writeByte(board, regs.control, 2);
    const bool samples =
        link.readBlock(board, regs.data, std::span(buffer, static_cast<std::size_t>(bytes)));
    // Back to idle and drain whatever happens; the samples are already in.
    link.writeByte(board, regs.control, 0);
    std::array<std::uint8_t, kTrailingBytes> trailing{};
    link.readBlock(board, regs.data, trailing);
    return status(readOutMode && samples);
}

}  // namespace tarnixio
