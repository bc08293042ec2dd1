/*
 * Names the sampling board's register addresses; the simulator's Board routes reads and writes by
 * these values and by the ranges they form.
 */
#pragma once
// Register addresses of the sampling board (decimal, as the board's map lists them).

#include <cstdint>

namespace korvansim::reg {

// Offset store.
inline constexpr std::uint8_t kStoreData = 97;
// Address and read mode pass to the offset store as written; data at 97 goes both ways.
inline constexpr std::uint8_t kStoreAddress = 98;
inline constexpr std::uint8_t kStoreReadMode = 99;

// Front end.
inline constexpr std::uint8_t kFrontEndStrobe = 120;  // 1: apply 122/123, 2: apply 124..126
// Image and offset bytes take effect only when the strobe at 120 is written afterwards.
inline constexpr std::uint8_t kImage122 = 122;
inline constexpr std::uint8_t kImage123 = 123;
inline constexpr std::uint8_t kOffset124 = 124;
inline constexpr std::uint8_t kOffset125 = 125;
inline constexpr std::uint8_t kOffset126 = 126;

// Logic analyser and digital outputs.
inline constexpr std::uint8_t kOutputHigh = 148;
inline constexpr std::uint8_t kOutputLow = 149;
// Reads always return 0x01.
inline constexpr std::uint8_t kConfigStatus = 159;
inline constexpr std::uint8_t kLaStatus = 163;
// Analyser read start, low to high at rising addresses; writing 2 to 167 uses it.
inline constexpr std::uint8_t kLaReadLow = 164;
inline constexpr std::uint8_t kLaReadMiddle = 165;
inline constexpr std::uint8_t kLaReadHigh = 166;
inline constexpr std::uint8_t kLaControl = 167;
inline constexpr std::uint8_t kLaData = 168;
inline constexpr std::uint8_t kLaDepthHigh = 180;
inline constexpr std::uint8_t kLaDepthMiddle = 181;
inline constexpr std::uint8_t kLaDepthLow = 182;
inline constexpr std::uint8_t kLaPointerHigh = 184;
inline constexpr std::uint8_t kLaPointerMiddle = 185;
inline constexpr std::uint8_t kLaPointerLow = 186;

// Generator.
inline constexpr std::uint8_t kUserTrigger = 183;
// Of 193 to 199, only mode and data writes act.
inline constexpr std::uint8_t kGenControl = 193;
inline constexpr std::uint8_t kGenMode = 196;  // 1 open, 2 loading a wave, 0 idle
inline constexpr std::uint8_t kGenData = 197;
inline constexpr std::uint8_t kGenStartHigh = 198;
inline constexpr std::uint8_t kGenStartLow = 199;

// Oscilloscope.
inline constexpr std::uint8_t kPointerHigh = 224;
inline constexpr std::uint8_t kPointerMiddle = 225;
inline constexpr std::uint8_t kPointerLow = 226;
// Trigger position bytes are split: middle and low here, high at 237; the value is stored
// complemented.
inline constexpr std::uint8_t kTrigPosMiddle = 227;
inline constexpr std::uint8_t kTrigPosLow = 228;
inline constexpr std::uint8_t kTrigPosHigh = 237;
inline constexpr std::uint8_t kForceStrobe = 238;
inline constexpr std::uint8_t kStatus = 239;
inline constexpr std::uint8_t kReadStartHigh = 240;
inline constexpr std::uint8_t kReadStartMiddle = 241;
inline constexpr std::uint8_t kReadStartLow = 242;
inline constexpr std::uint8_t kDepthHigh = 243;
inline constexpr std::uint8_t kClockHigh = 250;
// Writing the low clock byte applies the pair, so the high byte goes first.
inline constexpr std::uint8_t kClockLow = 251;
inline constexpr std::uint8_t kDepthMiddle = 252;
inline constexpr std::uint8_t kDepthLow = 253;
inline constexpr std::uint8_t kControl = 254;  // 1 run, 2 read-out, 0 idle
inline constexpr std::uint8_t kData = 255;

}  // namespace korvansim::reg
