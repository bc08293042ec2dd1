#pragma once
// Cable physics: a pure function from a scenario and the parameters of one shot
// to the voltages the two input channels see, sample by sample. No I/O, no
// randomness: noise and the converter belong to the front end (front_end.h).
//
// Model. Low-voltage pulses (also while an arc burns) go through the line
// model of line_response.h: the cable as a lossy transmission line whose
// every echo and re-reflection comes out of one frequency-domain cascade.
// The impulse-current method is a breakdown at the fault rather than a
// reflection; it stays a train of pulses, each 2 d / v after the one before,
// weakened by the cable's loss over its path.
//
// reflectorsOf gives the geometry (where the impedance changes, when its echo
// is due and its reflection coefficient at high frequency), for tests and
// benchmarks that need the truth to compare with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace korvansim {

enum class ShotKind {
    None,            // forced trigger: nothing was fired
    Pulse,           // low-voltage pulse (panel command 0x0C)
    ArcPulse,        // pulse while the arc burns at arc faults (0x0A)
    ImpulseCurrent,  // breakdown at the fault, current pulses every 2 d / v (0x0B)
};

// Pulse widths of the panel's pulse-width codes 0..7: 50 ns .. 10 us.
inline constexpr int kPulseCodeCount = 8;
double pulseWidthNs(int code);  // code must be 0..7

struct ShotParameters {
    ShotKind kind = ShotKind::Pulse;
    double pulseWidthNs = 200;
    double sampleIntervalNs = 12.5;
    // Sample k of the record is taken (k + 0.5) sample intervals after the
    // launch, so k = 0 is the first sample of the launch; negative k lie before it.
    std::int64_t firstSample = 0;
    std::size_t sampleCount = 0;
};

struct AnalogRecord {
    std::vector<double> channel1;  // volts at the instrument's terminals
    std::vector<double> channel2;  // volts at the connector: the launch after the output cable
};

class LineResponse;
struct ResponseRequest;

AnalogRecord simulateShot(const Scenario& scenario, const ShotParameters& shot);
// The same into a record whose storage is reused.
void simulateShot(const Scenario& scenario, const ShotParameters& shot, AnalogRecord& record);
// A low-voltage shot out of a response worked out before (see ShotRenderer).
void simulateShot(const LineResponse& response, const ShotParameters& shot, AnalogRecord& record);
// The line response a low-voltage shot needs.
ResponseRequest responseRequestOf(const ShotParameters& shot);

// One point where the impedance seen by the travelling wave changes.
struct Reflector {
    double oneWayNs = 0;             // travel time from the instrument
    double pathMetres = 0;           // distance from the instrument, output cable included
    double rho = 0;                  // reflection coefficient for a wave going outwards
    std::string what;                // "connector", a fault's section name, "end"
    std::optional<FaultKind> fault;  // set for the reflectors of a fault
};

// The reflectors of the scenario in order of distance; arc faults show as a
// short through the arc when arcBurning.
std::vector<Reflector> reflectorsOf(const Scenario& scenario, bool arcBurning);

double reflectionCoefficient(double z1, double z2);

// Reflection coefficient at the instrument for a wave coming back to it.
double sourceReflection(const Scenario& scenario);

}  // namespace korvansim
