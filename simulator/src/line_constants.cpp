#include "line_constants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvansim {
namespace {

constexpr double kSkinReferenceHz = 1e6;
// C is the capacitance where a pulse's edges carry their energy, so that the
// velocity 1 / sqrt(L C) is the velocity of the edges the instrument times.
constexpr double kCapacitanceReferenceHz = 100e6;
constexpr double kNepersPerDecibel = 1 / 8.685889638065035;  // ln(10) / 20
// 10-90 % rise of a step through a dielectric of constant loss tangent, per
// unit of a = pi tan(delta) x / v (the loss being exp(-a f)). A loss that
// acted alone would give a symmetric step, 1/2 + atan(2 pi t / a) / pi, and a
// rise of tan(0.4 pi) a / pi = 0.98 a; the causal dielectric (see
// shuntAdmittance) adds the phase that goes with the loss and stretches the
// step's approach to its top: its rise is 1.34 a (measured on this model's
// step response, 2 to 8 km of path, within 1 %).
constexpr double kRisePerLossSlope = 1.34;

double metresPerSecond(double metresPerMicrosecond) {
    return metresPerMicrosecond * 1e6;
}

}  // namespace

Complex LineConstants::seriesImpedance(double hz) const {
    const double rdc = resistance;
    const double rs = skinResistance;
    const Complex internal = std::sqrt(Complex(rdc * rdc, 2 * rs * rs * hz / kSkinReferenceHz));
    return internal + Complex(0, 2 * std::numbers::pi * hz * inductance);
}

Complex LineConstants::shuntAdmittance(double hz) const {
    // C (j w / w_ref)^-n with tan(n pi / 2) = tan(delta): the loss tangent is
    // the same at every frequency, and the capacitance falls off with
    // frequency just as much as causality asks of such a loss (a constant C
    // beside a constant tan(delta) would let the dispersion act before the
    // wave arrives).
    const double w = 2 * std::numbers::pi * hz;
    const double n = 2 / std::numbers::pi * std::atan(tanDelta);
    const double size = w * capacitance * std::pow(hz / kCapacitanceReferenceHz, -n);
    const double angle = std::numbers::pi / 2 * (1 - n);
    return std::polar(size, angle);
}

Complex LineConstants::propagation(double hz) const {
    Complex gamma = std::sqrt(seriesImpedance(hz) * shuntAdmittance(hz));
    // The root with the positive real part: waves decay in the direction they travel.
    if (gamma.real() < 0) gamma = -gamma;
    return gamma;
}

Complex LineConstants::characteristicImpedance(double hz) const {
    return std::sqrt(seriesImpedance(hz) / shuntAdmittance(hz));
}

double LineConstants::velocity() const {
    return 1 / std::sqrt(inductance * capacitance) / 1e6;
}

double LineConstants::nominalImpedance() const {
    return std::sqrt(inductance / capacitance);
}

LineConstants LineConstants::scaledImpedance(double ratio) const {
    LineConstants scaled = *this;
    scaled.resistance *= ratio;
    scaled.skinResistance *= ratio;
    scaled.inductance *= ratio;
    scaled.capacitance /= ratio;
    return scaled;
}

LineConstants legacyLine(double velocity, double impedance, double attenuation, double dispersion) {
    LineConstants line;
    const double v = metresPerSecond(velocity);
    line.inductance = impedance / v;
    line.capacitance = 1 / (impedance * v);
    // Dielectric loss grows with f, so the rise it gives grows in proportion
    // to the path: tan(delta) follows from the rise per km.
    const double risePerMetre = dispersion * 1e-12;  // s/m
    line.tanDelta = risePerMetre * v / (kRisePerLossSlope * std::numbers::pi);
    // The rest of the stated loss at the reference frequency is the skin
    // effect's: alpha = Rs sqrt(f / 1 MHz) / (2 Z0).
    const double total = attenuation * kNepersPerDecibel / 1000;
    const double dielectric = std::numbers::pi * kAttenuationReferenceHz * line.tanDelta / v;
    const double skin = std::max(0.0, total - dielectric);
    line.skinResistance =
        2 * impedance * skin / std::sqrt(kAttenuationReferenceHz / kSkinReferenceHz);
    return line;
}

double equivalentAttenuation(const LineConstants& line) {
    return line.propagation(kAttenuationReferenceHz).real() * 1000 / kNepersPerDecibel;
}

double equivalentDispersion(const LineConstants& line) {
    const double v = metresPerSecond(line.velocity());
    return kRisePerLossSlope * std::numbers::pi * line.tanDelta / v * 1e12;
}

LineConstants CablePreset::constants() const {
    LineConstants line;
    const double v = metresPerSecond(velocity);
    line.inductance = impedance / v;
    line.capacitance = 1 / (impedance * v);
    line.resistance = resistance / 1000;
    line.skinResistance = skinResistance / 1000;
    line.tanDelta = tanDelta;
    return line;
}

// Velocities are those of the instrument's own velocity list, so a preset
// cable measured with its list entry reads true. The rest, and the sources:
//  - Power cables, single core with copper screen, the screen being the return
//    path. dc loop resistance: conductor and screen from IEC 60228 (class 2
//    copper, 240 mm2 core 0.0754 ohm/km, 16..35 mm2 screen 0.52..1.15 ohm/km).
//    Skin resistance at 1 MHz: Rs = sqrt(pi f mu0 / sigma) / (2 pi r) summed over
//    core and screen (copper, r from the cable makers' dimension tables).
//    Impedance: Z0 = 60 / sqrt(eps_r) ln(D / d) with the insulation's eps_r
//    (XLPE 2.3, EPR 3.0, PVC 5..8 at low frequency, oil-impregnated paper 3.5,
//    rubber 3..4, PTFE 2.1; IEC 60502-2 and the makers' datasheets), giving
//    the 20..50 ohm usual for power cables. tan(delta): the same sources
//    (XLPE <= 1e-3 at the semiconducting screens' frequencies, paper 3e-3,
//    EPR 5e-3, PVC 2e-2 at MHz, rubber 1e-2, PTFE 2e-4).
//  - Telephone pairs: ITU-T G.996.1 / ETSI TS 101 388 cable models for
//    polyethylene-insulated pairs of 0.4, 0.5, 0.6 and 0.9 mm: loop resistance
//    280, 180, 125, 56 ohm/km; capacitance 50 nF/km; inductance 0.6 mH/km
//    (Z0 about 110 ohm at high frequency, v about 182 m/us); skin resistance from
//    the same formula for two wires of the given diameter.
//  - Coax: RG-58 (50 ohm) and RG-59 (75 ohm) datasheets (Belden 8240, 8241):
//    velocity factor 0.66 (solid PE), dc resistance of core and braid, loss
//    4.6 and 3.6 dB/100 m at 10 MHz, which sets the skin resistance.
const std::vector<CablePreset>& cablePresets() {
    static const std::vector<CablePreset> presets{
        {"xlpe", 172, 30, 0.6, 7, 1e-3},        {"oil-paper", 160, 25, 0.6, 8, 3e-3},
        {"pvc", 168, 35, 1.3, 9, 2e-2},         {"epr", 170, 30, 0.8, 7, 5e-3},
        {"rubber", 220, 40, 1.5, 10, 1e-2},     {"ptfe", 213, 50, 2.0, 12, 2e-4},
        {"pair-0.4", 182, 110, 280, 415, 2e-4}, {"pair-0.5", 182, 110, 180, 332, 2e-4},
        {"pair-0.6", 182, 110, 125, 277, 2e-4}, {"pair-0.9", 182, 110, 56, 185, 2e-4},
        {"coax-50", 198, 50, 53, 168, 2e-4},    {"coax-75", 198, 75, 50, 196, 2e-4},
    };
    return presets;
}

std::optional<CablePreset> findCablePreset(std::string_view name) {
    const auto& all = cablePresets();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const CablePreset& p) { return p.name == name; });
    if (found == all.end()) return std::nullopt;
    return *found;
}

}  // namespace korvansim
