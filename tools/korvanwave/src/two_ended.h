#pragma once
// Two-ended location: the same fault timed from both ends of a cable of known
// length. The two echo times add up to the round trip over the whole cable,
// so the fault lies at length x tA / (tA + tB) from end A whatever the
// velocity, and the velocity the cable really has is 2 x length / (tA + tB).

#include <optional>

#include "fault_reading.h"

namespace korvan::wavetool {

// A two-way echo time in ns and its uncertainty.
struct EchoTime {
    double ns = 0;
    double plusMinus = 0;
};

struct TwoEndedFix {
    Distance fromA;
    Distance fromB;
    // m/us.
    double velocity = 0;
    double velocityPlusMinus = 0;
};

// Nothing unless both times and the length are positive numbers.
std::optional<TwoEndedFix> locateTwoEnded(const EchoTime& a, const EchoTime& b, double length);

}  // namespace korvan::wavetool
