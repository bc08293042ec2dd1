/*
 * Turns a scenario into a list of pieces ordered from the connector to the far end: line sections,
 * shunt and series faults, opens and dead shorts. At each frequency it walks that list backwards
 * from the far-end load, carrying a scaled (V, I) pair, then through the output cable. From the
 * resulting input impedance and the source impedance it derives the voltage at the terminals and
 * at the connector. The constructor also works out the round-trip and diffusion times.
 */
#include "line_network.h"

#include <cmath>

namespace korvansim {
namespace {

// An arc fault before it flashes over: the insulation still holds.
constexpr double kInsulationResistance = 1e6;
// Where no frequency can be taken (dc), a frequency this far below the first
// bin stands in; every expression stays finite there.
constexpr double kNearDcHz = 1e-3;

struct State {
    Complex v;
    Complex i;

    void normalise(double scale) {
        const double size = std::abs(v) + scale * std::abs(i);
        if (size > 0) {
            v /= size;
            i /= size;
        }
    }
};

// (V, I) at the near end of a section from (V, I) at its far end, times e^(-gl).
State throughSection(const State& far, const LineConstants& line, double metres, double hz,
                     bool normalise = true) {
    const Complex gamma = line.propagation(hz);
    const Complex z0 = line.characteristicImpedance(hz);
    // |e| <= 1 because gamma's real part is positive. With it, a = cosh(gl) e^(-gl) and b =
    // sinh(gl) e^(-gl), so nothing overflows on a long lossy line.
    const Complex e = std::exp(-2.0 * gamma * metres);
    const Complex a = 0.5 * (1.0 + e);
    const Complex b = 0.5 * (1.0 - e);
    State near{a * far.v + z0 * b * far.i, b / z0 * far.v + a * far.i};
    if (normalise) near.normalise(line.nominalImpedance());
    return near;
}

}  // namespace

LineConstants cableLine(const CableSpec& cable) {
    if (cable.constants) return *cable.constants;
    return legacyLine(cable.velocity, cable.impedance, cable.attenuation, cable.dispersion);
}

LineConstants outputLine(const Scenario& s) {
    LineConstants line = cableLine(s.cable);
    // The output cable keeps the cable's R, Rs and tan(delta) and replaces only L and C. A
    // velocity in m/us becomes m/s here.
    const double velocity = s.output.velocity.value_or(line.velocity()) * 1e6;
    const double impedance = s.output.impedance.value_or(line.nominalImpedance());
    line.inductance = impedance / velocity;
    line.capacitance = 1 / (impedance * velocity);
    return line;
}

LineNetwork::LineNetwork(const Scenario& s, bool arcBurning)
    : end_(s.cable.end),
      sourceImpedance_(s.instrument.sourceImpedance),
      hasOutput_(s.output.length > 0),
      outputLength_(s.output.length),
      output_(outputLine(s)) {
    LineConstants here = cableLine(s.cable);
    double reached = 0;
    const auto section = [&](double to, const LineConstants& line) {
        // A section is appended only when it has positive length, so a fault at the distance
        // already reached adds no zero-length section.
        if (to > reached) pieces_.push_back({Kind::Section, to - reached, line});
        reached = to;
    };
    const auto shunt = [&](double ohm) {
        // A shunt of 0 ohm or less becomes a DeadShort, so at() never divides by zero.
        pieces_.push_back({ohm > 0 ? Kind::Shunt : Kind::DeadShort, ohm, {}});
    };
    for (const auto& f : s.faults) {
        section(f.distance, here);
        switch (f.kind) {
            case FaultKind::Short:
                shunt(f.resistance.value_or(0));
                break;
            case FaultKind::Arc:
                shunt(arcBurning ? f.arcResistance : f.resistance.value_or(kInsulationResistance));
                break;
            case FaultKind::Open:
                if (f.resistance) {
                    pieces_.push_back({Kind::Series, *f.resistance, {}});
                } else {
                    pieces_.push_back({Kind::Open, 0, {}});
                }
                break;
            case FaultKind::Impedance:
                if (f.span > 0) {
                    section(f.distance + f.span, here.scaledImpedance(f.ratio));
                } else {
                    // With no span, every later section, the far end and endLine_ all take the
                    // scaled constants.
                    here = here.scaledImpedance(f.ratio);
                }
                break;
        }
    }
    section(s.cable.length, here);
    endLine_ = here;

    const LineConstants cable = cableLine(s.cable);
    // Lengths in m over velocities in m/us give us, and 2000 gives the two-way time in ns. For
    // example, 1000 m at 200 m/us gives 10,000 ns.
    roundTripNs_ =
        2000 * (s.output.length / output_.velocity() + s.cable.length / cable.velocity());
    // Uses R in ohm/m and C in F/m, so R C length^2 is in s, and 1e9 converts it to ns.
    diffusionNs_ = cable.resistance * cable.capacitance * s.cable.length * s.cable.length * 1e9;
}

double LineNetwork::firstLineImpedance() const {
    return hasOutput_ ? output_.nominalImpedance() : pieces_.front().line.nominalImpedance();
}

PortResponse LineNetwork::at(double hz) const {
    // Replacing 0 Hz with kNearDcHz keeps the shunt admittance's frequency power and the skin term
    // finite.
    if (hz <= 0) hz = kNearDcHz;
    State state;
    switch (end_) {
        case CableEnd::Open:
            state = {1, 0};
            break;
        case CableEnd::Short:
            state = {0, 1};
            break;
        case CableEnd::Matched:
            state = {endLine_.characteristicImpedance(hz), 1};
            break;
    }
    // Walking in reverse goes from the far end towards the connector. An Open or DeadShort resets
    // the state, hiding everything beyond it.
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
        switch (piece->kind) {
            case Kind::Section:
                state = throughSection(state, piece->line, piece->value, hz);
                break;
            case Kind::Shunt:
                state.i += state.v / piece->value;
                break;
            case Kind::Series:
                state.v += state.i * piece->value;
                break;
            case Kind::Open:
                state = {1, 0};
                break;
            case Kind::DeadShort:
                state = {0, 1};
                break;
        }
    }
    const State connector = state;
    // Not normalised: the connector's voltage is read against this one.
    if (hasOutput_) state = throughSection(state, output_, outputLength_, hz, false);

    PortResponse out;
    // With Zin = V / I, this is the divider Zin / (Zin + Zs) per volt of source, written so that
    // an open (I = 0) gives 1.
    out.terminals = state.v / (state.v + sourceImpedance_ * state.i);
    if (!hasOutput_) {
        out.connector = out.terminals;
    } else if (std::abs(state.v) > 0) {
        // throughSection dropped a factor e^(-gl): put it back on the connector's side.
        const Complex delay = std::exp(-output_.propagation(hz) * outputLength_);
        // The ratio of the connector's V to the terminals' V through the output cable gives
        // channel 2. If V at the terminals is 0, connector stays 0.
        out.connector = out.terminals * connector.v * delay / state.v;
    }
    return out;
}

}  // namespace korvansim
