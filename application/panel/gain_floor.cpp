/*
 * Raises Gain only upward: RangeIndex 1 with Gain 1 becomes 2, then 3.
 */
#include "panel/gain_floor.h"

namespace korvan::app {

void GainFloor(MeasurementSettings& state) {
    if (state.RangeIndex <= 3 && state.Gain <= 2) state.Gain = 2;
    if (state.RangeIndex == 1 && state.Gain <= 3) state.Gain = 3;
}

}  // namespace korvan::app
