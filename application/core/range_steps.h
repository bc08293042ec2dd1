#pragma once
// The display-range steps RangeIndex 1..8: the longest range each covers and
// the pulse width that goes with it (PulseCode = RangeIndex - 1).

#include <array>
#include <cstdint>

namespace korvan::app {

struct RangeStep {
    // The longest display range in metres that still takes this step.
    std::int32_t upTo;
    // lblPulseWidth's text for the step's pulse.
    const char* pulseWidth;
};

inline constexpr std::array<RangeStep, 8> kRangeSteps{{
    {120, "50ns"},
    {400, "100ns"},
    {1000, "200ns"},
    {2000, "500ns"},
    {5000, "1us"},
    {10000, "2us"},
    {15000, "5us"},
    {50000, "10us"},
}};

inline constexpr std::int32_t kShortestRange = 100;
inline constexpr std::int32_t kLongestRange = 50000;

// The first step whose range reaches `metres` (1..8); ranges beyond the
// longest take the last step.
constexpr std::int16_t rangeIndexFor(std::int32_t metres) {
    std::int16_t index = 1;
    for (const RangeStep& step : kRangeSteps) {
        if (metres <= step.upTo) return index;
        ++index;
    }
    return static_cast<std::int16_t>(kRangeSteps.size());
}

// "50ns" .. "10us" for RangeIndex 1..8; nullptr for any other index.
constexpr const char* pulseWidthText(std::int16_t rangeIndex) {
    if (rangeIndex < 1 || rangeIndex > static_cast<std::int16_t>(kRangeSteps.size()))
        return nullptr;
    return kRangeSteps[static_cast<std::size_t>(rangeIndex - 1)].pulseWidth;
}

}  // namespace korvan::app
