/*
 * Moves each pulse so that the first sample leaving its starting level lands at index 11, except
 * under the unaligned method. startIndex looks for that sample in waveA alone, and AlignPulseStart
 * shifts both spans by the same amount. It reads from zero-padded copies, so no read sees a value
 * that has already been moved.
 */
#include "wavefile/align_pulse_start.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace korvan::wavefile {

namespace {

constexpr std::size_t SearchFirst = 2;
constexpr std::size_t SearchLast = 60;
constexpr std::int32_t LevelTolerance = 2;
constexpr std::size_t StartIndex = 11;

std::size_t startIndex(std::span<const std::int32_t> wave) {
    const std::size_t last = std::min(SearchLast, wave.size() - 1);
    for (std::size_t j = SearchFirst; j <= last; ++j)
        if (std::abs(std::int64_t{wave[1]} - wave[j]) > LevelTolerance) return j;
    return 0;
}

}  // namespace

void AlignPulseStart(std::int16_t method, std::span<std::int32_t> waveA,
                     std::span<std::int32_t> waveB, std::size_t last) {
    if (method == MethodNotAligned) return;
    const std::size_t held = std::min(waveA.size(), waveB.size());
    if (held < 2) return;
    last = std::min({last, SampleLines, held - 1});
    if (last == 0) return;
    const std::size_t s = startIndex(waveA);

    // Scratch copies of indexes 0..65535: the samples 1..last, 0 elsewhere.
    std::vector<std::int32_t> a(SampleLines + 1, 0);
    std::vector<std::int32_t> b(SampleLines + 1, 0);
    std::copy(waveA.begin() + 1, waveA.begin() + 1 + last, a.begin() + 1);
    std::copy(waveB.begin() + 1, waveB.begin() + 1 + last, b.begin() + 1);

    for (std::size_t i = 1; i <= last; ++i) {
        std::size_t k = SampleLines;
        if (i < StartIndex)
            k = 2;
        else if (i + s - StartIndex < SampleLines)
            k = i + s - StartIndex;
        waveA[i] = a[k];
        waveB[i] = b[k];
    }
}

}  // namespace korvan::wavefile
