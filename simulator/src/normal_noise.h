#pragma once
// Gaussian noise for the converter, fast enough to draw half a million values
// per shot: xoshiro256++ seeded through splitmix64, shaped by the ziggurat
// method (128 layers). The values follow the standard normal distribution as
// std::normal_distribution's do, at a fraction of its cost (no logarithm and
// no rejection on 99 % of the draws), and one seed repeats the same sequence
// on every run.

#include <array>
#include <cstdint>

namespace korvansim {

class NormalNoise {
  public:
    explicit NormalNoise(std::uint64_t seed);

    // The next value of the standard normal distribution (mean 0, sd 1).
    double next() {
        for (;;) {
            const std::uint64_t bits = nextBits();
            // The top 53 bits make the uniform value, the low 7 bits the layer:
            // separate bits, so the two do not correlate.
            const double u = static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0;  // [-1, 1)
            const unsigned layer = bits & (kLayers - 1);
            if (u < ratio_[layer] && u > -ratio_[layer]) return u * x_[layer];
            if (const auto value = slowPath(u, layer); value.ok) return value.x;
        }
    }

    std::uint64_t nextBits() {
        const std::uint64_t result = rotl(s_[0] + s_[3], 23) + s_[0];
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

  private:
    static constexpr unsigned kLayers = 128;
    struct Drawn {
        bool ok;
        double x;
    };

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    // A uniform value in (0, 1], never 0, so its logarithm is finite.
    double openUniform() { return static_cast<double>((nextBits() >> 11) + 1) * 0x1.0p-53; }
    Drawn slowPath(double u, unsigned layer);

    std::array<std::uint64_t, 4> s_{};
    std::array<double, kLayers + 1> x_{};
    std::array<double, kLayers> ratio_{};
};

}  // namespace korvansim
