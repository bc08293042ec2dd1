#include "core/acquisition_gain.h"

#include <array>

namespace korvan::app {

namespace {

// Index = gain step - 1. The offset codes repeat with the attenuator decade:
// steps 5..8 use the same front-end path as 1..4 one decade lower.
constexpr std::array<GainSetting, 9> kGainTable{{
    {20000, 799},
    {10000, 805},
    {5000, 390},
    {2500, 402},
    {2000, 799},
    {1000, 805},
    {500, 390},
    {250, 402},
    {200, 195},
}};

constexpr form::Color GainLit = form::colors::Red;
constexpr form::Color GainUnlit = form::colors::Cream;

}  // namespace

std::optional<GainSetting> gainSetting(std::int16_t gain) {
    if (gain < 1 || gain > static_cast<std::int16_t>(kGainTable.size())) return std::nullopt;
    return kGainTable[static_cast<std::size_t>(gain - 1)];
}

void ShowGainBar(MainScreen& screen, std::int16_t gain) {
    for (int i = 0; i < GainBarBoxes; ++i) screen.ui().picGainValue[i].setBackColor(GainUnlit);
    for (int i = 0; i < GainBarBoxes && i < gain; ++i)
        screen.ui().picGainValue[i].setBackColor(GainLit);
}

}  // namespace korvan::app
