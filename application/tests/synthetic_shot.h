#pragma once
// A board read-out (262,152 bytes, byte 2k channel 1 and 2k + 1 channel 2 of
// sample point k) shaped like a low-voltage pulse shot: channel 1 rests at 128
// with one count of noise, the pulse starts at a chosen sample point, and a
// negative reflection follows; channel 2 is noise. Fixed seed, so the tests
// and the benchmarks see the same bytes on every run.

#include <cstdint>
#include <random>
#include <vector>

namespace korvan::app::testing {

inline constexpr std::size_t ShotBytes = 2 * 131072 + 8;

inline std::vector<std::uint8_t> syntheticShot(unsigned seed = 2024, std::size_t pulseAt = 200,
                                               std::size_t reflectionAt = 3200) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> noise(-1, 1);
    std::uniform_int_distribution<int> channel2(100, 156);
    std::vector<std::uint8_t> shot(ShotBytes);
    for (std::size_t k = 0; k < ShotBytes / 2; ++k) {
        int level = 128;
        if (k >= pulseAt && k < pulseAt + 40) level = 220;
        if (k >= reflectionAt && k < reflectionAt + 60) level = 70;
        shot[2 * k] = static_cast<std::uint8_t>(level + noise(gen));
        shot[2 * k + 1] = static_cast<std::uint8_t>(channel2(gen));
    }
    shot[ShotBytes - 2] = 128;
    shot[ShotBytes - 1] = 128;
    return shot;
}

}  // namespace korvan::app::testing
