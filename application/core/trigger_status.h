#pragma once
// Picture2, the small box beside the trace that tells the operator where the
// trigger stands. The capture pass and the drawing both write it; they share
// this one function so that the box looks the same whoever writes it.

#include "core/main_screen.h"

namespace korvan::app {

// Teal background, the old text cleared, the new one printed.
void showTriggerStatus(MainScreen& screen, const char* text);

}  // namespace korvan::app
