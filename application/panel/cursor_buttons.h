#pragma once
// The start- and end-cursor buttons of the command menu. Each press shows the
// cursors with the left and right keys and steps the button's cycle: cursor,
// cursor with the zoom window, cursor, cursor, zoom again, ... While the zoom
// window is up the keys move the cursor by one sample; otherwise by about
// 1/400 of the width.

#include "core/instrument.h"
#include "core/main_screen.h"
#include "display/cursors.h"
#include "display/zoom.h"

namespace korvan::app {

class CursorButtons {
  public:
    CursorButtons(Instrument& state, MainScreen& screen, Cursors& cursors, ZoomWindow& zoom);

    // The actions after the menu's prologue.
    void StartCursor();
    void EndCursor();

  private:
    void useMainScale();
    // The step of the cursor keys without the zoom window.
    void coarseStep();
    void openZoom(const form::LineObject& cursor);

    Instrument& s_;
    MainScreen& screen_;
    MainControls& ui_;
    Cursors& cursors_;
    ZoomWindow& zoom_;
};

}  // namespace korvan::app
