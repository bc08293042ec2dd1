/*
 * Parses a written cable length, keeping the place of its last digit, and solves the
 * sample-distance relation for the velocity. It also gives how much the velocity changes for one
 * sample and for one unit of the length's last digit.
 */
#include "velocity_from_length.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvan::wavetool {

std::optional<WrittenLength> writtenLength(const std::string& text) {
    int digits = 0;
    int decimals = -1;  // -1: no point yet
    for (const char c : text) {
        // A second point falls through to the else branch and is refused. "1850.5" ends with 5
        // digits and 1 decimal. An empty string or "." has no digits and gives nothing.
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (decimals >= 0) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > 15) return std::nullopt;
    const double metres = std::strtod(text.c_str(), nullptr);
    // "0.0" passes the character checks but is refused here. The negated test also refuses NaN.
    if (!(metres > 0)) return std::nullopt;
    // "1850." has 0 decimals and so a last digit of 1 m. "1850.5" gives 0.1.
    return WrittenLength{metres, std::pow(10.0, -std::max(decimals, 0))};
}

std::optional<VelocityFix> velocityForLength(double samples, double sampleInterval,
                                             const WrittenLength& length) {
    if (!(samples > 0) || !(sampleInterval > 0) || !(length.metres > 0)) return std::nullopt;
    // distance = samples x interval x velocity / 2000, solved for the velocity.
    const double velocity = 2000 * length.metres / (samples * sampleInterval);
    return VelocityFix{velocity, velocity / samples, velocity * length.lastDigit / length.metres};
}

}  // namespace korvan::wavetool
