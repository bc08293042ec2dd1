#pragma once
// The one conversion to the 32-bit samples and positions of Instrument. A value
// a 32-bit field cannot hold sticks at the limit instead of wrapping (a hostile
// wave file must not flip a trace, a cursor far off the surface must not jump
// to the other side), and NaN reads as 0.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace korvan::app {

template <typename Number>
requires std::signed_integral<Number> || std::floating_point<Number> std::int32_t clampToInt32(
    Number value) {
    using Limits = std::numeric_limits<std::int32_t>;
    if constexpr (std::floating_point<Number>) {
        if (std::isnan(value)) return 0;
        return static_cast<std::int32_t>(std::clamp(static_cast<double>(value),
                                                    static_cast<double>(Limits::min()),
                                                    static_cast<double>(Limits::max())));
    } else {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
    }
}

}  // namespace korvan::app
