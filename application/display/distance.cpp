/*
 * Turns the cursor gap into a time in ns and a one-way distance, and writes both to the status bar
 * labels.
 */
#include "display/distance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvan::app {

namespace {

// "##0.00": the time between the cursors in ns with two decimals.
std::string timeText(double ns) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", ns);
    return buffer;
}

}  // namespace

std::optional<double> cursorDistance(double deltT, double velocity, double outCableNs) {
    if (velocity == 0) return std::nullopt;
    // At 160 m/us, a DeltT of 1000 ns with no cable delay gives 160 × 1000 × 0.001 / 2 = 80 m.
    double d = velocity * (deltT - outCableNs) * 0.001 / 2;
    if (d < 0) d = 0;
    // 45.68 becomes floor(456.8) / 10 = 45.6, while 123.9 becomes 123.
    return d > 100 ? std::floor(d) : std::floor(d * 10) / 10;
}

std::string distanceText(double metres) {
    char buffer[64];
    // %.15g drops trailing zeros, so 100.0 prints as "100".
    std::snprintf(buffer, sizeof buffer, "%.15g", metres);
    return buffer;
}

void Calculate(Instrument& state, MainControls& ui) {
    // The gap is taken in 64 bits, so the cursor order does not matter and the subtraction cannot
    // overflow.
    const auto samples = std::llabs(static_cast<long long>(state.T1) - state.T2);
    state.DeltT = static_cast<double>(samples) * state.SampleInterval;
    ui.lbltimedelay.setCaption(timeText(state.DeltT));
    const auto distance = cursorDistance(state.DeltT, state.Velocity, state.OutCableCoef);
    if (!distance) {
        ui.lbldefault.setCaption("");
        return;
    }
    state.FaultDistance = *distance;
    ui.lbldefault.setCaption(distanceText(*distance));
}

}  // namespace korvan::app
