#pragma once
// The least gain the short display ranges need: the near end of a short cable
// gives small reflections that would otherwise vanish in the converter's steps.

#include "core/instrument.h"

namespace korvan::app {

// Raises Gain in place: to 2 for RangeIndex 1..3, to 3 for RangeIndex 1.
// Callers decide in which methods it applies.
void GainFloor(MeasurementSettings& settings);

}  // namespace korvan::app
