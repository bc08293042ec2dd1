/*
 * The side-key handlers change OverlayShift by MoveStep only in method 3, then redraw.
 */
#include "display/overlay_shift.h"

#include <cstdint>
#include <limits>

namespace korvan::app {

namespace {

bool overlayMethod(const Instrument& s) {
    return s.Method == 3;
}

}  // namespace

void OverlayShiftLeft(Instrument& state, const OverlayHooks& hooks) {
    if (!overlayMethod(state)) return;
    // The sum is taken in int, so a shift past 32767 is caught before the 16-bit store: 32760 + 10
    // gives 32770 and ends the move.
    const int shifted = int{state.OverlayShift} + state.MoveStep;
    if (shifted > std::numeric_limits<std::int16_t>::max()) {
        run(hooks.StopMove);
        return;
    }
    state.OverlayShift = static_cast<std::int16_t>(shifted);
    run(hooks.Drawing);
}

void OverlayShiftRight(Instrument& state, const OverlayHooks& hooks) {
    if (!overlayMethod(state)) return;
    // The shift never goes below 0: a shift of 3 with a step of 5 stays at 3.
    if (state.OverlayShift >= state.MoveStep)
        state.OverlayShift = static_cast<std::int16_t>(state.OverlayShift - state.MoveStep);
    run(hooks.Drawing);
}

}  // namespace korvan::app
