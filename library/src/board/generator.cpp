/*
 * Drives the generator's registers: open and close set the mode and control registers, setClock
 * writes a clock-select pair followed by a strobe register, and writeWave loads wave memory.
 * writeWave checks its count, builds a 1024-point frame with buildFrame, writes the wave's start
 * index, switches the mode to loading and streams the frame. It then switches back to idle and
 * writes 32 zero bytes. userTrigger pulses register 183 with 3 and then 0.
 */
#include "board/generator.h"

#include <cmath>

#include "board/clock_table.h"
#include "board/registers.h"

namespace tarnixio::awg {
namespace {

enum : std::uint8_t {
    kUserTrigger = 183,
    kControl = 193,
    kClockCoarse = 194,
    kMode = 196,
    kWaveData = 197,
    kStartHigh = 198,
    kStartLow = 199,
    kClockFine = 202,
    kClockStrobe = 203,
};

constexpr std::uint8_t kOpenControl = 132;
constexpr std::uint8_t kModeOpen = 1;
constexpr std::uint8_t kModeLoading = 2;
constexpr std::uint8_t kModeIdle = 0;
constexpr std::uint8_t kFrameMarker = 10;  // third byte of every point, and the filler
constexpr std::int32_t kFastestClock = 10000;
constexpr std::size_t kTrailingZeros = 32;

// Examples: 1.9f gives 1, 70000.0f gives 65535, and -3.0f or NaN gives 0.
std::int32_t wholeSampleValue(float value) {
    if (!(value > 0.0f)) return 0;  // negative and NaN
    if (value >= 65535.0f) return 65535;
    return static_cast<std::int32_t>(value);  // fraction dropped
}

}  // namespace

// values.size() must not exceed kWavePoints, which writeWave checks. With 3 values, first is 1021
// and the wave starts at byte 3063; a value of 300.0f writes 1 and 44, and the third byte of each
// point keeps the marker 10.
WaveFrame buildFrame(std::span<const float> values) {
    WaveFrame frame;
    frame.fill(kFrameMarker);
    const std::size_t first = kWavePoints - values.size();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::int32_t v = wholeSampleValue(values[k]);
        const std::size_t at = (first + k) * kBytesPerPoint;
        frame[at] = byteOf(v, 8);
        frame[at + 1] = byteOf(v, 0);
    }
    return frame;
}

// readByte's result is compared directly, so a failed read can never match either expected value.
std::int32_t open(Link& link, std::int32_t board) {
    // Only the read-backs count: a write may report failure and still land.
    link.writeByte(board, kMode, kModeOpen);
    const std::int32_t mode = link.readByte(board, kMode);
    link.writeByte(board, kControl, kOpenControl);
    const std::int32_t control = link.readByte(board, kControl);
    return status(mode == kModeOpen && control == kOpenControl);
}

std::int32_t close(Link& link, std::int32_t board) {
    return status(writeAll(link, board, {{kMode, kModeIdle}, {kControl, 0}}));
}

// An unknown code returns 1 with nothing written. In each path, only the final strobe write
// decides the result.
std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board) {
    if (code == kFastestClock) {
        // The fastest clock is reached through a strobed detour over "all off".
        link.writeByte(board, kClockCoarse, 0);
        link.writeByte(board, kClockFine, 0);
        link.writeByte(board, kClockStrobe, 1);
        // This ends on the same select pair as code 8000, but with the strobe raised once on the
        // way.
        link.writeByte(board, kClockCoarse, 128);
        link.writeByte(board, kClockFine, 0);
        return status(link.writeByte(board, kClockStrobe, 0));
    }
    const auto select = clockSelect(code);
    if (!select) return 1;
    link.writeByte(board, kClockCoarse, select->coarse);
    link.writeByte(board, kClockFine, select->fine);
    return status(link.writeByte(board, kClockStrobe, 0));
}

std::int32_t writeWave(Link& link, const float* values, std::int32_t count, std::int32_t board) {
    if (count < 0 || static_cast<std::size_t>(count) > kWavePoints ||
        (count > 0 && values == nullptr))
        return 0;
    const WaveFrame frame = buildFrame(std::span(values, static_cast<std::size_t>(count)));
    // A count of 1024 gives start 0; a count of 0 gives start 1024 and a frame that is all filler.
    const std::int32_t start = static_cast<std::int32_t>(kWavePoints) - count;
    static constexpr std::array<std::uint8_t, kTrailingZeros> zeros{};
    // The frame goes out only after mode 2 reads back, and the zeros only after the read-back of
    // idle; any failure stops the rest.
    const bool ok =
        writeAll(link, board, {{kStartHigh, byteOf(start, 8)}, {kStartLow, byteOf(start, 0)}}) &&
        writeAndVerify(link, board, kMode, kModeLoading) &&
        link.writeBlock(board, kWaveData, frame) && writeAndVerify(link, board, kMode, kModeIdle) &&
        link.writeBlock(board, kWaveData, zeros);
    return status(ok);
}

std::int32_t userTrigger(Link& link, std::int32_t board) {
    link.writeByte(board, kUserTrigger, 3);
    link.readByte(board, kUserTrigger);
    link.writeByte(board, kUserTrigger, 0);
    return link.readByte(board, kUserTrigger);
}

}  // namespace tarnixio::awg
