#pragma once
// The left and right side keys in the X-axis menu of the pulse-current method
// shift the black overlay copy of trace A along the time axis by MoveStep
// samples and redraw: left moves the copy left (a larger shift), right back
// towards none.

#include "core/instrument.h"
#include "core/operation.h"

namespace korvan::app {

struct OverlayHooks {
    // Drawing(picmain, pic, WaveA, False), which rebuilds the copy.
    Operation Drawing;
    // Ends a held side-key move.
    Operation StopMove;
};

// A shift that would pass the largest 16-bit count stays where it is and ends
// the held move; the copy already repeats its last sample long before that.
void OverlayShiftLeft(Instrument& state, const OverlayHooks& hooks);
void OverlayShiftRight(Instrument& state, const OverlayHooks& hooks);

}  // namespace korvan::app
