/*
 * Repaints Picture2 teal, clears it, then prints the given trigger-status text.
 */
#include "core/trigger_status.h"

namespace korvan::app {

void showTriggerStatus(MainScreen& screen, const char* text) {
    form::Surface& box = screen.ui().Picture2;
    box.setBackColor(form::colors::Teal);
    box.clear();
    box.print(text);
}

}  // namespace korvan::app
