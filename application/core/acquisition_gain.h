#pragma once
// The signal gain as the board sees it: each gain step 1..9 selects channel 1's
// attenuation code and the offset code handed to setOffset; channel 2 always
// stays at the weakest step. And the gain bar of the top status bar.

#include <cstdint>
#include <optional>

#include "core/main_screen.h"

namespace korvan::app {

inline constexpr std::int32_t Channel2ZoomRate = 20000;
inline constexpr std::int32_t Channel2OffsetCode = 742;
inline constexpr int GainBarBoxes = 9;

struct GainSetting {
    std::int32_t zoomRate1;
    std::int32_t offsetCode1;
};

// The setting of a gain step 1..9; nothing for any other step (no board call).
std::optional<GainSetting> gainSetting(std::int16_t gain);

// Lights boxes 0 .. gain-1 of picGainValue(0..8) red and the others light;
// gain 0 (or less) leaves all nine light.
void ShowGainBar(MainScreen& screen, std::int16_t gain);

}  // namespace korvan::app
