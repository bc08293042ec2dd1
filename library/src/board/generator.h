#pragma once
// The pulse and waveform generator: open/close, clock, wave memory, user trigger.

#include <array>
#include <cstdint>
#include <span>

#include "link/link.h"

namespace tarnixio::awg {

inline constexpr std::size_t kWavePoints = 1024;
inline constexpr std::size_t kBytesPerPoint = 3;
using WaveFrame = std::array<std::uint8_t, kWavePoints * kBytesPerPoint>;

// The wave sits at the end of the frame; the points before it are filler.
// Values are clamped to 0..65535 and their fractions dropped.
WaveFrame buildFrame(std::span<const float> values);

std::int32_t open(Link& link, std::int32_t board);
std::int32_t close(Link& link, std::int32_t board);
std::int32_t setClock(Link& link, std::int32_t code, std::int32_t board);
// 0 without touching the board for a count outside 0..1024 or missing values.
std::int32_t writeWave(Link& link, const float* values, std::int32_t count, std::int32_t board);
std::int32_t userTrigger(Link& link, std::int32_t board);

}  // namespace tarnixio::awg
