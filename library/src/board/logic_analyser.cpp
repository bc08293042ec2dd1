/*
 * Drives the logic analyser through its registers. run starts a capture through the control
 * register, and isTriggered and isStopped poll the status and control registers. The clock, depth,
 * trigger and output setters each write their group of registers through the shared register
 * helpers. Each depth goes out as three ring-complemented bytes to consecutive registers, and
 * readData hands the capture to the shared readout with the logic analyser's layout.
 */
#include "board/logic_analyser.h"

#include "board/clock_table.h"
#include "board/oscilloscope.h"
#include "board/readout.h"
#include "board/registers.h"

namespace tarnixio::la {
namespace {

enum : std::uint8_t {
    kTrigDataHigh = 128,
    kTrigDataLow = 129,
    kTrigInvHigh = 130,
    kTrigInvLow = 131,
    kOutputHigh = 148,
    kOutputLow = 149,
    kTrigPinHigh = 161,
    kTrigPinLow = 162,
    kStatus = 163,
    kControl = 167,
    kClockOff = 177,
    kClockCoarse = 178,
    kClockFine = 179,
    kDepth = 180,        // 180, 181, 182
    kSecondDepth = 187,  // 187, 188, 189
    kTrigMode = 191,
};

// The analyser counts as stopped only when both low bits of control are clear: 0x04 reads as
// stopped, while 0x01 or 0x02 reads as running.
constexpr std::int32_t kRunningBits = 0x03;

// Writes registers first, first + 1 and first + 2 in order, such as 180 to 182 for kDepth, and
// stops at the first failure.
bool writeComplemented(Link& link, std::int32_t board, std::uint8_t first, std::int32_t value) {
    const auto bytes = ringComplement(value);
    return writeAll(link, board,
                    {{first, bytes[0]},
                     {static_cast<std::uint8_t>(first + 1), bytes[1]},
                     {static_cast<std::uint8_t>(first + 2), bytes[2]}});
}

}  // namespace

std::int32_t run(Link& link, std::int32_t board) {
    return status(link.writeByte(board, kControl, 1));
}

std::int32_t isTriggered(Link& link, std::int32_t board) {
    return dso::triggeredBit(link.readByte(board, kStatus));
}

std::int32_t isStopped(Link& link, std::int32_t board) {
    const std::int32_t control = link.readByte(board, kControl);
    if (control < 0) return -1;
    return (control & kRunningBits) == 0 ? 1 : 0;
}

std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board) {
    return writeClockSelect(link, board, code, kClockCoarse, kClockFine);
}

// The read-back must succeed, but its value is not compared with the 0 that was written.
std::int32_t closeClock(Link& link, std::int32_t board) {
    return status(link.writeByte(board, kClockOff, 0) && link.readByte(board, kClockOff) >= 0);
}

std::int32_t setDepth(Link& link, std::int32_t depth, std::int32_t secondDepth,
                      std::int32_t board) {
    // If the first depth fails, the second depth is not written.
    return status(writeComplemented(link, board, kDepth, depth) &&
                  writeComplemented(link, board, kSecondDepth, secondDepth));
}

std::int32_t setTriggerPins(Link& link, std::int32_t mask, std::int32_t board) {
    return status(
        writeAll(link, board, {{kTrigPinHigh, byteOf(mask, 8)}, {kTrigPinLow, byteOf(mask, 0)}}));
}

std::int32_t setTriggerData(Link& link, std::int32_t pattern, std::int32_t mode,
                            std::int32_t board) {
    // Any mode other than 1 or 2 writes nothing and still reports 1.
    if (mode != 1 && mode != 2) return 1;
    if (!writeAll(link, board,
                  {{kTrigMode, static_cast<std::uint8_t>(mode)},
                   {kTrigDataHigh, byteOf(pattern, 8)},
                   {kTrigDataLow, byteOf(pattern, 0)}}))
        return 0;
    if (mode == 1) return 1;
    // Mode 2 also needs the inverted pattern.
    const std::int32_t inverted = ~pattern;
    return status(writeAll(
        link, board, {{kTrigInvHigh, byteOf(inverted, 8)}, {kTrigInvLow, byteOf(inverted, 0)}}));
}

std::int32_t readData(Link& link, std::uint8_t* buffer, std::int32_t count, std::int32_t pre,
                      std::int32_t board) {
    return readOut(link, board, kLaReadout, buffer, count, pre);
}

std::int32_t setOutputWord(Link& link, std::int32_t value, std::int32_t board) {
    // Both halves are written whatever the first read-back says: the low byte
    // still reaches the outputs, and the result tells that a half is wrong.
    const bool high = writeAndVerify(link, board, kOutputHigh, byteOf(value, 8));
    const bool low = writeAndVerify(link, board, kOutputLow, byteOf(value, 0));
    return status(high && low);
}

}  // namespace tarnixio::la
