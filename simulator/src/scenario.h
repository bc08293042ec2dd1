#pragma once
// The cable under test as a scenario file describes it: the cable itself, the
// impedance changes and faults along it, the optional output cable between the
// instrument and the cable's connector, and the instrument's own pulse and noise
// figures. Every key but the cable's velocity and length, and each fault's
// distance and kind, has a default, so a minimal file is a valid scenario.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_constants.h"
#include "scenario_error.h"

namespace korvansim {

enum class CableEnd { Open, Short, Matched };

enum class FaultKind {
    Open,       // series break; a finite series resistance makes it partial
    Short,      // shunt to the screen; a finite shunt resistance makes it partial
    Impedance,  // step in characteristic impedance (a joint when it has a span)
    Arc,        // high-resistance fault that only a burning arc shows
};

// A cable is given either by the four figures of its simple description
// (velocity, impedance, attenuation, dispersion) or as a transmission line:
// a preset type and/or its constants. In the second case `constants` is set
// and the four figures are filled in from it (the velocity follows from L
// and C), so code that thinks in those terms keeps working.
struct CableSpec {
    double velocity = 0;  // m/us
    double length = 0;    // m, from the connector
    CableEnd end = CableEnd::Open;
    double impedance = 30;     // ohm
    double attenuation = 2.0;  // dB/km for a 100 ns pulse; wider pulses lose less
    double dispersion = 20;    // ns of rise time per km travelled
    std::optional<LineConstants> constants;
};

struct FaultSpec {
    std::string name;     // section name, for messages
    double distance = 0;  // m from the connector
    FaultKind kind = FaultKind::Short;
    std::optional<double> resistance;  // ohm: shunt (short, arc) or series (open)
    double ratio = 0.8;                // impedance: new impedance / old impedance
    double span = 0;             // impedance: length of the changed section, 0 = lasting change
    double arcResistance = 0.5;  // arc: resistance of the burning arc, ohm
};

struct OutputCableSpec {
    double length = 0;                // m; 0 = no output cable
    std::optional<double> velocity;   // m/us; default: the cable's
    std::optional<double> impedance;  // ohm; default: the cable's
};

struct InstrumentSpec {
    double pulseAmplitude = 10;   // V launched into the first line
    double sourceImpedance = 50;  // ohm
    double riseTime = 4;          // ns, the launch edge before any cable
    double noise = 2;             // mV rms at the input, scaled by the gain
    double adcNoise = 0.35;       // converter counts rms, at every gain
    double impulseAmplitude = 8;  // V of the first impulse-current pulse at the coupler
    double impulseDecay = 0.6;    // amplitude ratio of one impulse-current pulse to the one before
    double impulseTail = 300;     // ns, decay time of one impulse-current pulse
};

struct Scenario {
    CableSpec cable;
    std::vector<FaultSpec> faults;  // sorted by distance
    OutputCableSpec output;
    InstrumentSpec instrument;
};

// Reads a scenario from text; sourceName prefixes every message
// ("short.ini:12: ..."). Throws ScenarioError.
Scenario parseScenario(std::string_view text, std::string_view sourceName);

// Reads a scenario file. Throws ScenarioError, also when the file cannot be read.
Scenario loadScenario(const std::string& path);

std::string_view toString(FaultKind kind);
std::string_view toString(CableEnd end);

}  // namespace korvansim
