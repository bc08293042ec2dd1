/*
 * Each function sets the visibility of all six side keys: it shows its own set and hides the
 * others. The keys shown by a previous call therefore never linger after a later one.
 */
#include "panel/side_keys.h"

#include <initializer_list>

namespace korvan::app {

namespace {

// Applies one visibility to each listed control in turn.
void setVisible(std::initializer_list<form::Control*> keys, bool visible) {
    for (form::Control* key : keys) key->setVisible(visible);
}

}  // namespace

void ShowUpDownKeys(MainScreen& screen) {
    MainControls& ui = screen.ui();
    setVisible({&ui.cmdUp, &ui.cmdDown}, true);
    setVisible({&ui.cmdLeft, &ui.cmdRight, &ui.cmdStopLineMove, &ui.cmdRun}, false);
}

void ShowLeftRightKeys(MainScreen& screen) {
    MainControls& ui = screen.ui();
    setVisible({&ui.cmdLeft, &ui.cmdRight, &ui.cmdStopLineMove}, true);
    setVisible({&ui.cmdUp, &ui.cmdDown, &ui.cmdRun}, false);
}

void HideSideKeys(MainScreen& screen) {
    MainControls& ui = screen.ui();
    setVisible({&ui.cmdUp, &ui.cmdDown, &ui.cmdLeft, &ui.cmdRight, &ui.cmdStopLineMove, &ui.cmdRun},
               false);
}

}  // namespace korvan::app
