#include "cable_physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "line_response.h"

namespace korvansim {
namespace {

// An edge this many time constants old has settled to within 1e-5.
constexpr double kSettledTimeConstants = 12;
// The reference pulse width for which the scenario gives the attenuation.
constexpr double kAttenuationReferenceNs = 100;
// 10-90 % rise time of a single-pole edge, in time constants.
constexpr double kRiseTimeConstants = 2.2;

enum class Shape { Pulse, Impulse };

// One wave as the instrument sees it: an edge with a single-pole rise (steep at
// its start, so the first sample after the arrival already leaves the
// baseline), held for the width (Pulse) or decaying with the tail (Impulse).
struct Component {
    double startNs = 0;
    double amplitude = 0;
    double widthNs = 0;  // Pulse: width; Impulse: decay time
    double tauNs = 0;    // edge time constant
    Shape shape = Shape::Pulse;
};

double edge(double t, double tau) {
    if (t <= 0) return 0;
    if (tau <= 0) return 1;
    return -std::expm1(-t / tau);
}

double valueAt(const Component& c, double t) {
    if (c.shape == Shape::Pulse)
        return c.amplitude * (edge(t, c.tauNs) - edge(t - c.widthNs, c.tauNs));
    return t <= 0 ? 0 : c.amplitude * edge(t, c.tauNs) * std::exp(-t / c.widthNs);
}

double supportNs(const Component& c) {
    const double body = c.shape == Shape::Pulse ? c.widthNs : kSettledTimeConstants * c.widthNs;
    return body + kSettledTimeConstants * c.tauNs;
}

void addComponent(std::vector<double>& out, const Component& c, const ShotParameters& shot) {
    if (c.amplitude == 0 || out.empty()) return;
    const double dt = shot.sampleIntervalNs;
    // Sample k (relative to the launch) is taken at (k + 0.5) dt.
    const auto relative = [&](double timeNs) { return timeNs / dt - 0.5; };
    const double first = std::ceil(relative(c.startNs)) - static_cast<double>(shot.firstSample);
    const double last =
        std::floor(relative(c.startNs + supportNs(c))) - static_cast<double>(shot.firstSample);
    const double size = static_cast<double>(out.size());
    if (last < 0 || first >= size) return;
    const auto begin = static_cast<std::size_t>(std::max(first, 0.0));
    const auto end = static_cast<std::size_t>(std::min(last + 1, size));
    for (std::size_t i = begin; i < end; ++i) {
        const double t =
            (static_cast<double>(shot.firstSample) + static_cast<double>(i) + 0.5) * dt;
        out[i] += valueAt(c, t - c.startNs);
    }
}

struct Line {
    const Scenario& s;
    double widthNs;

    double outputMetresPerNs() const {
        return s.output.velocity.value_or(s.cable.velocity) / 1000.0;
    }

    // Amplitude left after travelling this far (dispersion spreads a pulse's
    // high frequencies, so wide pulses lose less than narrow ones).
    double loss(double pathMetres) const {
        const double dbPerKm = s.cable.attenuation * std::sqrt(kAttenuationReferenceNs / widthNs);
        return std::pow(10.0, -dbPerKm * (pathMetres / 1000.0) / 20.0);
    }
    double edgeTau(double pathMetres) const {
        const double grown = s.cable.dispersion * pathMetres / 1000.0;
        return std::hypot(s.instrument.riseTime, grown) / kRiseTimeConstants;
    }
};

double shuntReflection(double z, double resistance) {
    // A resistance R across a line of impedance Z: Z2 = R || Z.
    return -z / (2 * resistance + z);
}

double seriesReflection(double z, double resistance) {
    // A resistance R in series: Z2 = R + Z.
    return resistance / (resistance + 2 * z);
}

double firstLineImpedance(const Scenario& s) {
    return s.output.length > 0 ? s.output.impedance.value_or(s.cable.impedance) : s.cable.impedance;
}

constexpr double kInsulationResistance = 1e6;  // an arc fault before it flashes over

// The fault that breaks down under the impulse: the first arc fault, else the
// first short or open.
const Reflector* breakdownPoint(const std::vector<Reflector>& reflectors) {
    for (FaultKind kind : {FaultKind::Arc, FaultKind::Short, FaultKind::Open}) {
        const auto found = std::find_if(reflectors.begin(), reflectors.end(),
                                        [&](const Reflector& r) { return r.fault == kind; });
        if (found != reflectors.end()) return &*found;
    }
    return nullptr;
}

std::vector<Component> impulseTrain(const Scenario& s, const ShotParameters& shot) {
    const Line line{s, s.instrument.impulseTail};
    const auto reflectors = reflectorsOf(s, true);
    const Reflector* fault = breakdownPoint(reflectors);
    const double recordEndNs =
        (static_cast<double>(shot.firstSample) + static_cast<double>(shot.sampleCount)) *
        shot.sampleIntervalNs;

    // The current runs to and fro between the instrument's surge capacitor and
    // the arc at the fault; the coupler sees a pulse of the same polarity each
    // time it comes back.
    std::vector<Component> train;
    double amplitude = s.instrument.impulseAmplitude;
    for (int n = 0; amplitude > 1e-4 * s.instrument.impulseAmplitude; ++n) {
        const double path = 2 * n * (fault ? fault->pathMetres : 0);
        const double start = 2 * n * (fault ? fault->oneWayNs : 0);
        if (start > recordEndNs) break;
        train.push_back({start, amplitude * line.loss(path), s.instrument.impulseTail,
                         line.edgeTau(path), Shape::Impulse});
        if (!fault) break;
        amplitude *= s.instrument.impulseDecay;
    }
    return train;
}

}  // namespace

double pulseWidthNs(int code) {
    static constexpr std::array<double, kPulseCodeCount> kWidths{50,   100,  200,  500,
                                                                 1000, 2000, 5000, 10000};
    return kWidths.at(static_cast<std::size_t>(code));
}

double reflectionCoefficient(double z1, double z2) {
    return (z2 - z1) / (z2 + z1);
}

double sourceReflection(const Scenario& s) {
    return reflectionCoefficient(firstLineImpedance(s), s.instrument.sourceImpedance);
}

std::vector<Reflector> reflectorsOf(const Scenario& s, bool arcBurning) {
    std::vector<Reflector> out;
    const double z0 = s.cable.impedance;
    const double outputLength = s.output.length;
    const double connectorNs =
        outputLength / (s.output.velocity.value_or(s.cable.velocity) / 1000.0);
    const double cableMetresPerNs = s.cable.velocity / 1000.0;
    const auto at = [&](double distance, double rho, const FaultSpec& f, std::string what) {
        out.push_back({connectorNs + distance / cableMetresPerNs, outputLength + distance, rho,
                       std::move(what), f.kind});
    };

    if (outputLength > 0) {
        out.push_back({connectorNs,
                       outputLength,
                       reflectionCoefficient(firstLineImpedance(s), z0),
                       "connector",
                       {}});
    }
    double z = z0;  // impedance of the cable at the point reached
    for (const auto& f : s.faults) {
        switch (f.kind) {
            case FaultKind::Short:
                at(f.distance, shuntReflection(z, f.resistance.value_or(0)), f, f.name);
                break;
            case FaultKind::Arc:
                at(f.distance,
                   shuntReflection(z, arcBurning ? f.arcResistance
                                                 : f.resistance.value_or(kInsulationResistance)),
                   f, f.name);
                break;
            case FaultKind::Open:
                at(f.distance, f.resistance ? seriesReflection(z, *f.resistance) : 1.0, f, f.name);
                break;
            case FaultKind::Impedance: {
                const double changed = z * f.ratio;
                at(f.distance, reflectionCoefficient(z, changed), f, f.name);
                if (f.span > 0) {
                    at(f.distance + f.span, reflectionCoefficient(changed, z), f,
                       f.name + " (far side)");
                } else {
                    z = changed;
                }
                break;
            }
        }
    }
    const double endRho = s.cable.end == CableEnd::Open    ? 1.0
                          : s.cable.end == CableEnd::Short ? -1.0
                                                           : 0.0;
    out.push_back({connectorNs + s.cable.length / cableMetresPerNs,
                   outputLength + s.cable.length,
                   endRho,
                   "end",
                   {}});
    std::stable_sort(out.begin(), out.end(), [](const Reflector& a, const Reflector& b) {
        return a.oneWayNs < b.oneWayNs;
    });
    return out;
}

AnalogRecord simulateShot(const Scenario& s, const ShotParameters& shot) {
    AnalogRecord record;
    simulateShot(s, shot, record);
    return record;
}

ResponseRequest responseRequestOf(const ShotParameters& shot) {
    ResponseRequest request;
    request.arcBurning = shot.kind == ShotKind::ArcPulse;
    request.pulseWidthNs = shot.pulseWidthNs;
    request.sampleIntervalNs = shot.sampleIntervalNs;
    request.recordEndNs =
        (static_cast<double>(shot.firstSample) + static_cast<double>(shot.sampleCount)) *
        shot.sampleIntervalNs;
    return request;
}

void simulateShot(const LineResponse& response, const ShotParameters& shot, AnalogRecord& record) {
    record.channel1.resize(shot.sampleCount);
    record.channel2.resize(shot.sampleCount);
    response.channel1(shot.firstSample, record.channel1);
    response.channel2(shot.firstSample, record.channel2);
}

void simulateShot(const Scenario& s, const ShotParameters& shot, AnalogRecord& record) {
    if (shot.kind == ShotKind::Pulse || shot.kind == ShotKind::ArcPulse) {
        if (shot.sampleIntervalNs > 0) {
            simulateShot(LineResponse(s, responseRequestOf(shot)), shot, record);
            return;
        }
    }
    record.channel1.assign(shot.sampleCount, 0.0);
    record.channel2.assign(shot.sampleCount, 0.0);
    if (shot.kind == ShotKind::None || shot.sampleIntervalNs <= 0) return;

    // The impulse-current train: a breakdown, not a reflection, drawn as pulses.
    const auto components = impulseTrain(s, shot);
    for (const auto& c : components) addComponent(record.channel1, c, shot);

    // Channel 2 watches the connector end of the output cable: the first
    // current pulse after its trip through the output cable.
    const Line line{s, s.instrument.impulseTail};
    Component seen = components.front();
    const double connectorNs = s.output.length / line.outputMetresPerNs();
    const double rhoConnector =
        s.output.length > 0 ? reflectionCoefficient(firstLineImpedance(s), s.cable.impedance) : 0.0;
    seen.startNs = connectorNs;
    seen.amplitude *= (1 + rhoConnector) * line.loss(s.output.length);
    seen.tauNs = line.edgeTau(s.output.length);
    addComponent(record.channel2, seen, shot);
}

}  // namespace korvansim
