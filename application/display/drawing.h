#pragma once
// Trace rendering: Drawing turns a whole sample array into a polyline on the
// main trace area (and in parallel on a second surface), draws the second trace
// the measuring method calls for, places the level lines of the pulse-current
// method and refreshes the two trigger indicators.
//
// Drawing reads every sample through bounds that follow the arrays' sizes: a
// display width, step, trigger delay or overlay shift that would reach past the
// recording ends the trace where the recording ends (the scale of the surface
// stays as the range asks for).

#include <cstdint>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "core/trace_geometry.h"
#include "form/event_loop.h"
#include "form/surface.h"

namespace korvan::app {

class TraceDrawing {
  public:
    TraceDrawing(Instrument& state, MainScreen& screen, form::EventLoop& loop);
    TraceDrawing(const TraceDrawing&) = delete;
    TraceDrawing& operator=(const TraceDrawing&) = delete;

    // Wires Picture2's key handler.
    void connect();

    // myPic is not used: the main area picmain is always drawn, and subPic is
    // cleared and drawn exactly like it. myDispData is changed: sample 0 takes
    // sample 1, and in the stable-arc method with a held wave B the lower of
    // the two traces is raised to the other's first level.
    void Drawing(form::Surface& myPic, form::Surface& subPic, Instrument::Wave& myDispData,
                 bool isPreview);
    // Drawing(picmain, pic, WaveA, False): the redraw of the main display.
    void DrawMain();

    // Z, X and C give the trace area a white, green or red background.
    void Picture2_KeyDown(int keyCode);

  private:
    struct Trace {
        const Instrument::Wave& data;
        std::int64_t baseline;
        // Sample drawn at x = i + 1 is data[i + offset].
        std::int64_t offset;
    };

    void drawTrace(form::Surface& subPic, const Trace& trace, int step);
    void setForeColor(form::Surface& subPic, form::Color color);
    void showTrigIndicator();
    void placeLevelLines(const Instrument::Wave& data);
    void hideLevelLines();

    Instrument& s_;
    MainScreen& screen_;
    MainControls& ui_;
    form::EventLoop& loop_;
};

}  // namespace korvan::app
