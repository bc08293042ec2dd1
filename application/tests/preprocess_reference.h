#pragma once
// Plain implementations of the read-out pre-processing, written the way the
// rules read (indexes as given, floating-point means rounded to nearest with
// halves to even), as the yardstick for the fast ones.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace korvan::app::testing::reference {

using Samples = std::vector<std::int32_t>;

inline std::int32_t roundMean(double sum, double count) {
    return static_cast<std::int32_t>(std::nearbyint(sum / count));
}

inline void deinterleave(std::span<const std::uint8_t> raw, std::size_t k, Samples& ch1,
                         Samples& ch2) {
    ch1.assign(65536, 0);
    ch2.assign(65536, 0);
    for (std::size_t i = 0; i <= 65535; ++i) {
        ch1[i] = raw[2 * (i + k)];
        ch2[i] = raw[2 * (i + k) + 1];
    }
}

inline void smoothRunning(Samples& w) {
    for (std::size_t i = 1; i + 1 < w.size(); ++i)
        w[i] = roundMean(static_cast<double>(w[i - 1]) + w[i] + w[i + 1], 3);
}

inline void interpolate2x(const Samples& ch1, Samples& interp) {
    for (std::size_t i = 1; i <= 32767; ++i) {
        interp[2 * i] = roundMean(static_cast<double>(ch1[i - 1]) + ch1[i] + ch1[i + 1], 3);
        interp[2 * i - 1] = roundMean(static_cast<double>(ch1[i - 1]) + ch1[i], 2);
    }
    interp[65535] = ch1[32768];
    interp[0] = ch1[0];
}

inline void shiftedCopy(const Samples& src, Samples& dst, std::int64_t offset, std::int64_t last) {
    for (std::size_t j = 0; j < dst.size(); ++j) {
        std::int64_t k = static_cast<std::int64_t>(j) + offset;
        if (k > last) k = last;
        if (k < 0) k = 0;
        dst[j] = src[static_cast<std::size_t>(k)];
    }
}

// What OnlyGetWave leaves as channel 1 (samples 0..65535) for one read-out.
inline Samples channel1OfShot(std::span<const std::uint8_t> raw, int method, std::int32_t lscope) {
    Samples ch1, ch2;
    deinterleave(raw, method == 3 ? 150 : 100, ch1, ch2);
    if (lscope >= 32768) {
        smoothRunning(ch1);
    } else if (method != 3) {
        Samples interp(65536, 0);
        interpolate2x(ch1, interp);
        for (std::size_t i = 1; i <= 65534; ++i) ch1[i] = interp[i];
        ch1[65535] = interp[65535];
    }
    return ch1;
}

// The aligned wave for methods 1 and 2 without a held wave: the first sample
// among 0..300 more than 3 from sample 2 goes to index 11. Empty when there is
// no such sample or it lies before index 11.
inline Samples alignedWave(const Samples& w) {
    int c = -1000;
    for (int i = 0; i <= 300; ++i) {
        if (std::abs(w[static_cast<std::size_t>(i)] - w[2]) > 3) {
            c = i - 1;
            break;
        }
    }
    if (c < 10) return {};
    Samples t(65536);
    for (int i = 0; i <= 65535; ++i)
        t[static_cast<std::size_t>(i)] =
            i + c - 10 <= 65535 ? w[static_cast<std::size_t>(i + c - 10)] : w[65535];
    return t;
}

}  // namespace korvan::app::testing::reference
