#pragma once
// The pulse-start alignment every display read of a wave file applies: the
// first sample that leaves the starting level moves to index 11.

#include <cstddef>
#include <cstdint>
#include <span>

#include "wavefile/wave_record.h"

namespace korvan::wavefile {

// The pulse-current method (3) keeps its traces as they are.
inline constexpr std::int16_t MethodNotAligned = 3;

// For every other method: the start index s is the first j of 2..60 with
// |waveA[1] - waveA[j]| > 2 (0 when there is none). Then, for i = 1..last,
// indexes 1..10 take the value at index 2, and index i >= 11 takes the value
// at k = i + s - 11, or at 65535 when k reaches 65535; both traces move alike.
// Values are taken from copies of indexes 1..last, with 0 at index 0 and
// beyond `last` (the preview aligns only the lines it read). Indexes above
// `last` are not touched. `last` is at most SampleLines and is cut to what
// both spans hold.
void AlignPulseStart(std::int16_t method, std::span<std::int32_t> waveA,
                     std::span<std::int32_t> waveB, std::size_t last = SampleLines);

}  // namespace korvan::wavefile
