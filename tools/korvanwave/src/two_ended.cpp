#include "two_ended.h"

#include <cmath>

namespace korvan::wavetool {

namespace {

bool positive(double v) {
    return std::isfinite(v) && v > 0;
}

}  // namespace

std::optional<TwoEndedFix> locateTwoEnded(const EchoTime& a, const EchoTime& b, double length) {
    if (!positive(a.ns) || !positive(b.ns) || !positive(length)) return std::nullopt;
    const double total = a.ns + b.ns;
    // Worst case of the two times' errors through d = L tA / (tA + tB).
    const double pm = length * (b.ns * a.plusMinus + a.ns * b.plusMinus) / (total * total);
    TwoEndedFix fix;
    fix.fromA = {length * a.ns / total, pm};
    fix.fromB = {length * b.ns / total, pm};
    fix.velocity = 2 * length / total * 1000;
    fix.velocityPlusMinus = 2 * length / (total * total) * (a.plusMinus + b.plusMinus) * 1000;
    return fix;
}

}  // namespace korvan::wavetool
