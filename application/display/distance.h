#pragma once
// The distance between the two cursors: their separation in samples is a
// two-way travel time; with the wave velocity and less the output cable's own
// delay it gives the one-way distance to the reflection, shown in the status
// bar. The value is cut, not rounded: an operator reads "45.6" for 45.68 m, and
// whole metres above 100 m.

#include <optional>
#include <string>

#include "core/instrument.h"
#include "core/main_controls.h"

namespace korvan::app {

// Metres for a two-way time of deltT ns at `velocity` m/us, less `outCableNs`;
// never negative; cut to whole metres above 100 m, else to one decimal.
// Empty for a velocity of 0, which has no distance.
std::optional<double> cursorDistance(double deltT, double velocity, double outCableNs);

// The distance as the status bar shows it: the shortest general form
// ("12.3", "100", "0").
std::string distanceText(double metres);

// DeltT and FaultDistance from T1 and T2, shown in lbltimedelay and lbldefault.
// A velocity of 0 empties the distance and keeps the last FaultDistance.
void Calculate(Instrument& state, MainControls& ui);

}  // namespace korvan::app
