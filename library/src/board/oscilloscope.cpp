/*
 * Drives the oscilloscope's block of board registers through Link's byte primitives; the library
 * keeps no oscilloscope state. Each setter writes a fixed sequence of registers, usually through
 * writeAll, and turns the outcome into 1 or 0 with status. setTrigger returns -1 for arguments it
 * rejects, and the poll functions pass on a raw byte or -1. Read-out goes to the shared readOut
 * with kDsoReadout, whose control register (254) is the same register run writes.
 */
#include "board/oscilloscope.h"

#include "board/clock_table.h"
#include "board/readout.h"
#include "board/registers.h"

namespace tarnixio::dso {
namespace {

// Register addresses of this block; kChannelMode is shared by setRange and closeClock, so
// whichever runs last decides its content.
enum : std::uint8_t {
    kTrigPosMiddle = 227,
    kTrigPosLow = 228,
    kTrigPosTail = 229,
    kTrigLevelA = 230,
    kTrigLevelB = 231,
    kTrigMode = 232,
    kTrigPosHigh = 237,
    kStrobe = 238,
    kStatus = 239,
    kDepthHigh = 243,
    kChannelMode = 248,
    kClockCoarse = 250,
    kClockFine = 251,
    kDepthMiddle = 252,
    kDepthLow = 253,
    kControl = 254,
};

// A value, not an address: closeClock writes it into kChannelMode.
constexpr std::uint8_t kClockOff = 224;

}  // namespace

std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board) {
    // The clock code goes to the shared clock writer with this block's coarse and fine register
    // pair.
    return writeClockSelect(link, board, code, kClockCoarse, kClockFine);
}

std::int32_t closeClock(Link& link, std::int32_t board) {
    return status(link.writeByte(board, kChannelMode, kClockOff));
}

std::int32_t setRange(Link& link, std::int32_t channel, std::int32_t mode, std::int32_t board) {
    std::uint8_t value = 0;
    // Any mode other than 1 takes the second value; channel 2 with mode 3 writes 0xE0. Any channel
    // other than 1 or 2 returns 0 without touching the board.
    if (channel == 1)
        value = mode == 1 ? 0xC8 : 0xC0;
    else if (channel == 2)
        value = mode == 1 ? 0xE8 : 0xE0;
    else
        return 0;
    return status(link.writeByte(board, kChannelMode, value));
}

std::int32_t setDepth(Link& link, std::int32_t depth, std::int32_t triggerPosition,
                      std::int32_t board) {
    // The board counts the trigger position in half-points, from 1.
    const auto d = ringComplement(depth);
    // Widened to 64 bits so 2*p does not overflow; triggerPosition 100 gives 199, written as 3,
    // 0xFF, 0x38 (0x3FFFF - 199 = 0x3FF38). Depth 1000 likewise becomes 3, 0xFC, 0x17.
    const auto p = ringComplement(2 * static_cast<std::int64_t>(triggerPosition) - 1);
    return status(writeAll(link, board,
                           {{kDepthHigh, d[0]},
                            {kDepthMiddle, d[1]},
                            {kDepthLow, d[2]},
                            {kTrigPosHigh, p[0]},
                            {kTrigPosMiddle, p[1]},
                            {kTrigPosLow, p[2]},
                            {kTrigPosTail, 0}}));
}

std::int32_t setTrigger(Link& link, std::int32_t source, std::int32_t type, std::int32_t level,
                        std::int32_t board) {
    const std::uint8_t s = lowByte(source);
    // Only the low byte counts, so -1 (255) is rejected but 256 is taken as source 0.
    if (s > 4) return -1;
    std::uint8_t mode = 0;
    switch (lowByte(type)) {
        case 1:
            mode = static_cast<std::uint8_t>(1u << s);
            break;
        case 2:
            // Type 2 adds bit 7 to the source bit; source 3 gives 0x88, and type 1 would give
            // 0x08.
            mode = static_cast<std::uint8_t>(0x80u + (1u << s));
            break;
        default:
            // A rejected type returns before any write.
            return -1;
    }
    // Sources 0 and 1 take their level in register 231, the others in 230.
    const std::uint8_t levelRegister = s <= 1 ? kTrigLevelB : kTrigLevelA;
    const std::uint8_t otherRegister = s <= 1 ? kTrigLevelA : kTrigLevelB;
    return status(writeAll(
        link, board, {{kTrigMode, mode}, {levelRegister, lowByte(level)}, {otherRegister, 0}}));
}

std::int32_t setLevelTrigger(Link& link, std::int32_t level, std::int32_t board) {
    // Level 64 writes 128; level 200 gives -8, written as 0xF8.
    return status(writeAll(link, board,
                           {{kTrigLevelA, lowByte(192 - static_cast<std::int64_t>(level))},
                            {kTrigLevelB, 0},
                            {kTrigMode, 0}}));
}

std::int32_t setEdgeTrigger(Link& link, std::int32_t level, std::int32_t board) {
    // Zero counts as rising (mode 1); negatives select mode 2.
    const bool rising = level >= 0;
    // Negated in 64 bits so INT32_MIN does not overflow; only the low byte is written, so -300
    // gives 0x2C.
    const std::int64_t magnitude = rising ? level : -static_cast<std::int64_t>(level);
    return status(writeAll(link, board,
                           {{kTrigLevelB, lowByte(magnitude)},
                            {kTrigMode, static_cast<std::uint8_t>(rising ? 1 : 2)},
                            {kTrigLevelA, 0}}));
}

std::int32_t run(Link& link, std::int32_t board) {
    return status(link.writeByte(board, kControl, 1));
}

std::int32_t isTriggered(Link& link, std::int32_t board) {
    // -1 when the status register cannot be read, otherwise bit 7 as 1 or 0.
    return triggeredBit(link.readByte(board, kStatus));
}

std::int32_t controlRegister(Link& link, std::int32_t board) {
    // Raw byte of the control register, or -1 when it cannot be read.
    return link.readByte(board, kControl);
}

std::int32_t forceTrigger(Link& link, std::int32_t board) {
    // If the strobe cannot be set, nothing else is done.
    if (!link.writeByte(board, kStrobe, 3)) return 0;
    const std::int32_t readBack = link.readByte(board, kStrobe);
    // The strobe goes back to 0 even when the read-back disagrees, so a forced
    // trigger is never left pending on the board.
    const bool released = link.writeByte(board, kStrobe, 0);
    return status(released && readBack == 3);
}

std::int32_t stop(Link& link, std::int32_t board) {
    // No read-back here; if the first write fails, writeAll stops and the strobe is not cleared.
    return status(writeAll(link, board, {{kStrobe, 3}, {kStrobe, 0}}));
}

std::int32_t readData(Link& link, std::uint8_t* buffer, std::int32_t count, std::int32_t pre,
                      std::int32_t board) {
    // The buffer must hold 2*count + 8 bytes.
    return readOut(link, board, kDsoReadout, buffer, count, pre);
}

}  // namespace tarnixio::dso
