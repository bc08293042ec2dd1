#include "panel/side_keys.h"

#include <initializer_list>

namespace korvan::app {

namespace {

void setVisible(MainScreen& screen, std::initializer_list<const char*> names, bool visible) {
    for (const char* name : names) screen(name).setVisible(visible);
}

}  // namespace

void ShowUpDownKeys(MainScreen& screen) {
    setVisible(screen, {"cmdUp", "cmdDown"}, true);
    setVisible(screen, {"cmdLeft", "cmdRight", "cmdStopLineMove", "cmdRun"}, false);
}

void ShowLeftRightKeys(MainScreen& screen) {
    setVisible(screen, {"cmdLeft", "cmdRight", "cmdStopLineMove"}, true);
    setVisible(screen, {"cmdUp", "cmdDown", "cmdRun"}, false);
}

void HideSideKeys(MainScreen& screen) {
    setVisible(screen, {"cmdUp", "cmdDown", "cmdLeft", "cmdRight", "cmdStopLineMove", "cmdRun"},
               false);
}

}  // namespace korvan::app
