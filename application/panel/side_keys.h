#pragma once
// The three sets of side keys the menu offers beside the soft buttons: the
// up/down pair (stepping), the left/right pair with "停止移动" (cursor and
// overlay moving), or none at all. cmdRun, the single-trigger key, shares the
// place and is hidden by every set; only the wave-A button shows it.

#include "core/main_screen.h"

namespace korvan::app {

void ShowUpDownKeys(MainScreen& screen);
void ShowLeftRightKeys(MainScreen& screen);
void HideSideKeys(MainScreen& screen);

}  // namespace korvan::app
