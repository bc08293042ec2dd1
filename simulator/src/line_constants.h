#pragma once
// A cable as a transmission line: its constants per unit length and what
// follows from them by the telegrapher's equations.
//
//   Z(f) = sqrt(Rdc^2 + j 2 Rs^2 f / 1 MHz) + j w L     series impedance per metre
//   Y(f) = j w C (j f / f_ref)^-n,  tan(n pi / 2) = tan(delta)   shunt admittance per metre
//   gamma = sqrt(Z Y),  Z0 = sqrt(Z / Y),  w = 2 pi f
//
// The square root in Z is the conductor's internal impedance: Rdc at low
// frequency and (1 + j) Rs sqrt(f / 1 MHz) once the skin depth is well below
// the conductor's size (the corner lies where the two meet, f = 1 MHz
// (Rdc / Rs)^2 / 2). Taking resistance and internal reactance together keeps
// the line causal: a resistance growing with sqrt(f) alone would make echoes
// start before they arrive. The dielectric likewise: a loss tangent constant
// over frequency comes with a capacitance that falls slowly with frequency
// (C is its value at f_ref = 100 MHz, where the edges the instrument times
// carry their energy).

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvansim {

using Complex = std::complex<double>;

struct LineConstants {
    double resistance = 0;      // ohm/m at dc, both conductors
    double skinResistance = 0;  // ohm/m at 1 MHz from the skin effect
    double inductance = 0;      // H/m, external (high-frequency)
    double capacitance = 0;     // F/m
    double tanDelta = 0;        // dielectric loss factor

    Complex seriesImpedance(double hz) const;
    Complex shuntAdmittance(double hz) const;
    Complex propagation(double hz) const;              // gamma, 1/m
    Complex characteristicImpedance(double hz) const;  // Z0, ohm

    double velocity() const;          // m/us, 1 / sqrt(L C)
    double nominalImpedance() const;  // ohm, sqrt(L / C)

    // The same line with its impedance scaled by `ratio` and its velocity and
    // losses per wavelength kept (a section of other impedance).
    LineConstants scaledImpedance(double ratio) const;
};

// The frequency at which a scenario's `attenuation` (given for a 100 ns
// pulse) is taken as the line's loss: about where a 100 ns pulse's spectrum
// carries its energy.
inline constexpr double kAttenuationReferenceHz = 5e6;

// The constants equivalent to the simple description of older scenario files:
// velocity (m/us), impedance (ohm), attenuation (dB/km for a 100 ns pulse) and
// dispersion (ns of rise time per km). See docs/simulator.md for the mapping.
LineConstants legacyLine(double velocity, double impedance, double attenuation, double dispersion);

// The reverse, for the parts of the simulator that still think in these terms
// (the impulse-current train): attenuation in dB/km at the reference
// frequency and the rise time grown per km.
double equivalentAttenuation(const LineConstants& line);
double equivalentDispersion(const LineConstants& line);

struct CablePreset {
    std::string_view name;
    double velocity;        // m/us
    double impedance;       // ohm, high-frequency
    double resistance;      // ohm/km at dc
    double skinResistance;  // ohm/km at 1 MHz
    double tanDelta;
    LineConstants constants() const;
};

const std::vector<CablePreset>& cablePresets();
std::optional<CablePreset> findCablePreset(std::string_view name);

}  // namespace korvansim
