#include "normal_noise.h"

#include <cmath>

namespace korvansim {
namespace {

// The 128-layer ziggurat: the start of the tail and the area of each layer
// (Marsaglia and Tsang; Doornik's constants).
constexpr double kTailStart = 3.442619855899;
constexpr double kLayerArea = 9.91256303526217e-3;

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double density(double x) {
    return std::exp(-0.5 * x * x);
}

}  // namespace

NormalNoise::NormalNoise(std::uint64_t seed) {
    for (auto& word : s_) word = splitmix64(seed);
    // x_[i] is the right edge of layer i; layer 0 is the base with the tail.
    double f = density(kTailStart);
    x_[0] = kLayerArea / f;
    x_[1] = kTailStart;
    x_[kLayers] = 0;
    for (unsigned i = 2; i < kLayers; ++i) {
        x_[i] = std::sqrt(-2 * std::log(kLayerArea / x_[i - 1] + f));
        f = density(x_[i]);
    }
    for (unsigned i = 0; i < kLayers; ++i) ratio_[i] = x_[i + 1] / x_[i];
}

NormalNoise::Drawn NormalNoise::slowPath(double u, unsigned layer) {
    if (layer == 0) {
        // The base layer's part beyond the tail start: Marsaglia's tail method.
        double x = 0, y = 0;
        do {
            x = std::log(openUniform()) / kTailStart;
            y = std::log(openUniform());
        } while (-2 * y < x * x);
        return {true, u < 0 ? x - kTailStart : kTailStart - x};
    }
    // The wedge between the layer's rectangle and the curve.
    const double x = u * x_[layer];
    const double f0 = std::exp(-0.5 * (x_[layer] * x_[layer] - x * x));
    const double f1 = std::exp(-0.5 * (x_[layer + 1] * x_[layer + 1] - x * x));
    const double uniform = static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
    return {f1 + uniform * (f0 - f1) < 1.0, x};
}

}  // namespace korvansim
