#pragma once
// The cable under test as a cascade of two-ports, evaluated one frequency at a
// time: the output cable, the cable's sections between its faults, the faults
// as shunt or series elements, and the far end as the load.
//
// Each line section is its ABCD matrix
//   [cosh(gl)      Z0 sinh(gl)]
//   [sinh(gl)/Z0   cosh(gl)   ]
// multiplied by e^(-gl), which leaves the ratio V / I it produces unchanged
// but keeps long lossy lines at high frequencies from overflowing. The state
// carried from the far end towards the instrument is the pair (V, I) up to a
// common factor, so an open (1, 0) and a dead short (0, 1) need no infinity.

#include <vector>

#include "line_constants.h"
#include "scenario.h"

namespace korvansim {

// The cable's constants: given in the scenario, or those equivalent to its
// velocity, impedance, attenuation and dispersion.
LineConstants cableLine(const CableSpec& cable);
// The output cable: the cable's losses, its own velocity and impedance.
LineConstants outputLine(const Scenario& scenario);

// What the instrument sees at one frequency, per volt of the source's
// open-circuit voltage.
struct PortResponse {
    Complex terminals;  // at the instrument's terminals (channel 1)
    Complex connector;  // at the far end of the output cable (channel 2)
};

class LineNetwork {
  public:
    LineNetwork(const Scenario& scenario, bool arcBurning);

    PortResponse at(double hz) const;

    // Impedance of the first line the pulse enters, at high frequency: the
    // source's open-circuit voltage is set so that it launches the pulse's
    // amplitude into it.
    double firstLineImpedance() const;

    // Two-way travel time over the output cable and the cable, ns.
    double roundTripNs() const { return roundTripNs_; }
    // The slowest diffusion of charge along the cable's dc resistance and
    // capacitance (R C length^2), ns: the scale of the launch's slow tail.
    double diffusionNs() const { return diffusionNs_; }

  private:
    enum class Kind { Section, Shunt, Series, Open, DeadShort };
    struct Piece {
        Kind kind;
        double value;  // metres (Section) or ohm (Shunt, Series)
        LineConstants line;
    };

    std::vector<Piece> pieces_;  // from the connector to the far end
    CableEnd end_;
    LineConstants endLine_;
    double sourceImpedance_;
    bool hasOutput_;
    double outputLength_;
    LineConstants output_;
    double roundTripNs_ = 0;
    double diffusionNs_ = 0;
};

}  // namespace korvansim
