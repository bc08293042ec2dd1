#pragma once
// The magnifier over the trace area: picZoom shows 202 samples around the
// active cursor at one sample per unit, with a centre mark, and follows the
// cursor as it moves. Samples the window would take from before the start or
// past the end of the recording are not read; that part of the window stays
// empty.

#include "core/instrument.h"
#include "core/main_controls.h"

namespace korvan::app {

class ZoomWindow {
  public:
    ZoomWindow(const Instrument& state, MainControls& ui);

    // Redraws the window around the start and/or end cursor, whichever is active.
    void DrawZoom();
    // Centres the window on `cursor` (its vertical place stays) and puts the
    // centre mark in the middle of it, without redrawing.
    void centreOn(const form::LineObject& cursor);

  private:
    // The window around `cursor`, taking the samples `delay` further into `wave`.
    void drawWindow(const Wave& wave, std::int32_t cursor, std::int64_t base, form::Color color,
                    std::int64_t delay = 0);

    const Instrument& s_;
    MainControls& ui_;
};

}  // namespace korvan::app
