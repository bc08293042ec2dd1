#pragma once
// The cable's velocity from a cable of known length: the velocity that puts
// the point the automatic search finds (the far end's echo) at that length.
// The found point is known to one sample and the length to its last digit;
// each gives its own share of uncertainty to the velocity.

#include <optional>
#include <string>

namespace korvan::wavetool {

// A length as the operator wrote it: the value and the place of its last
// digit ("1850" is known to 1 m, "1850.5" to 0.1 m).
struct WrittenLength {
    double metres = 0;
    double lastDigit = 1;
};

// Plain decimals above 0 only ("1850", "1850.5", "0.75"): an exponent or a
// sign would hide the last digit's place.
std::optional<WrittenLength> writtenLength(const std::string& text);

struct VelocityFix {
    // m/us.
    double velocity = 0;
    // The velocity's change for one sample more or less to the found point.
    double fromOneSample = 0;
    // Its change for one unit of the length's last digit.
    double fromLastDigit = 0;
};

// `samples`: the found point's distance from the launch in samples, above 0;
// `sampleInterval` in ns. Nothing when either is not above 0.
std::optional<VelocityFix> velocityForLength(double samples, double sampleInterval,
                                             const WrittenLength& length);

}  // namespace korvan::wavetool
