#pragma once
// Distances on a stored trace and the automatic fault search on it, read the
// way the instrument reads them with the start cursor at its home place: a
// sample's distance is the two-way time from the home place at the file's
// velocity. Every distance carries its uncertainty: half a sample interval's
// worth of distance, since a position is known to the nearest sample.

#include <optional>
#include <string>

#include "display/fault_search.h"
#include "stored_wave.h"

namespace korvan::wavetool {

struct Distance {
    double metres = 0;
    double plusMinus = 0;
};

// One-way metres per sample interval: velocity (m/us) x interval (ns) / 2000.
double metresPerSample(const wavefile::WaveHeader& header);

// The distance of the point drawn at x (the end cursor's place) from the
// start cursor at home.
Distance distanceAtCursor(double x, const wavefile::WaveHeader& header);

// The fault distance the file keeps (the cursors' distance when it was saved).
Distance storedFaultDistance(const wavefile::WaveHeader& header);

// "729.9 m ± 0.5 m": as many decimals as the uncertainty needs (one at least,
// three at most).
std::string distanceText(const Distance& d);

struct FaultReading {
    app::SearchEnd end = app::SearchEnd::NotRun;
    std::optional<app::FaultKind> kind;
    // Where the search put the end cursor (Found only) and its distance.
    double endCursor = 0;
    std::optional<Distance> distance;
};

// The instrument's automatic search on the trace as shown after a read. The
// header must have no measurementProblems.
FaultReading readFault(const wavefile::WaveRecord& record);

// "short circuit at 729.9 m ± 0.5 m", "no fault found", ...
std::string faultText(const FaultReading& reading);

// "short circuit", "open circuit".
std::string faultKindText(app::FaultKind kind);

}  // namespace korvan::wavetool
