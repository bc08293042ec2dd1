/*
 * Turns a range and a trace into screen numbers: the drawing step, the trace width in samples, the
 * level-line heights and a common first level for two traces. Rounding is to nearest with halves
 * going to even, and every result is clamped into its field.
 */
#include "core/trace_geometry.h"

#include <cmath>
#include <limits>

#include "core/saturate.h"

namespace korvan::app {

std::int16_t traceStep(std::int32_t sWidth, bool isPreview) {
    // For example, a main width of 2500 gives 2.5, which rounds to 2. A preview width of 2400
    // gives 25.
    const double quotient = isPreview ? static_cast<double>(sWidth) / 480.0 * 5.0
                                      : static_cast<double>(sWidth) / 1000.0;
    // The default floating-point environment rounds to nearest, halves to even.
    const double rounded = std::nearbyint(quotient);
    return static_cast<std::int16_t>(std::clamp(rounded, 1.0, 32767.0));
}

bool traceWidth(double velocity, std::int32_t lScope, double sampleInterval, std::int32_t& sWidth) {
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(velocity) || !positive(sampleInterval)) return false;
    // For example, velocity 160, range 1000 and interval 6.25 give floor(1.875) = 1, then 1 × 1000
    // × 2 = 2000.
    const double perMetre = std::floor(300.0 / velocity);
    const double width = std::nearbyint(perMetre * static_cast<double>(lScope) *
                                        (NominalSampleInterval / sampleInterval));
    // A width no 32-bit count holds is no width at all, not a long range.
    if (!(width >= std::numeric_limits<std::int32_t>::min() &&
          width <= std::numeric_limits<std::int32_t>::max()))
        return false;
    sWidth = static_cast<std::int32_t>(std::clamp(width, 0.0, double{MaxTraceWidth}));
    return true;
}

namespace {

void raise(std::span<std::int32_t> wave, std::int64_t delta) {
    // The sum is taken in 64 bits and then clamped, so it cannot wrap.
    for (auto& v : wave) v = clampToInt32(v + delta);
}

}  // namespace

void raiseToCommonFirstLevel(std::span<std::int32_t> waveA, std::span<std::int32_t> waveB) {
    // An empty wave counts as first level 0.
    const std::int64_t a = waveA.empty() ? 0 : waveA[0];
    const std::int64_t b = waveB.empty() ? 0 : waveB[0];
    if (a < b) raise(waveA, b - a);
    // Exactly one branch runs; when the levels are equal, B is raised by 0.
    if (a >= b) raise(waveB, a - b);
}

double levelLineY(double sample1, int line) {
    constexpr double LevelTop = 120;
    constexpr double LevelSpacing = 12;
    return LevelTop - sample1 + LevelSpacing * (LevelMiddle - line);
}

}  // namespace korvan::app
