#pragma once
// The two cursor lines on the trace area: the start cursor Line1 on the
// transmitted pulse and the end cursor Line2 on the reflection. The cursors
// own picmain's key and pointer events: the arrow keys, a press near a cursor,
// hovering and dragging, and the level marker, which the pointer moves while
// the cursors are away. They also provide the steps of the left and right
// side keys in the two cursor menus, and the zoom window follows every move.
//
// Positions are kept exactly (a line object holds its x as a double), so a
// step moves a cursor by exactly its step and never leaves it where it was.

#include <cstdint>

#include "core/instrument.h"
#include "core/main_controls.h"
#include "core/operation.h"
#include "display/zoom.h"
#include "form/event_loop.h"

namespace korvan::app {

struct CursorHooks {
    // Drawing(picmain, pic, WaveA, False).
    Operation Drawing;
    // Ends a held side-key move (both keys blue, the stop key disabled).
    Operation StopMove;
};

class Cursors {
  public:
    Cursors(Instrument& state, MainControls& ui, form::EventLoop& loop, ZoomWindow& zoom,
            CursorHooks hooks);
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Binds picmain's KeyDown, MouseDown and MouseMove.
    void connect();

    // DeltT and the distance from T1 and T2, shown in the status bar.
    void Calculate();
    // Places and shows both cursors once (at the remembered T1 and T2, or at
    // the start and three quarters of the width); nothing while they are shown.
    void ShowCursors();
    // Re-places both lines from the kept positions after a scale change.
    void RestoreCursors();
    // The end cursor shown at sample x: Line2 and T2, nothing else (the
    // fault search then opens the end-cursor menu, which shows the distance).
    void PlaceEndCursor(double x);

    // The left and right side-key steps of the start- and end-cursor menus.
    void StartCursorLeft();
    void StartCursorRight();
    void EndCursorLeft();
    void EndCursorRight();

    void picmain_KeyDown(int keyCode);
    void picmain_MouseDown(form::MouseButton button, double x, double y);
    void picmain_MouseMove(form::MouseButton button, double x, double y);

  private:
    // Sets the line full height at x (copy-pen) and returns its sample index.
    std::int32_t place(form::LineObject& line, double x);
    // The zoom window follows `line`, redraws, and the distance is shown again.
    void follow(const form::LineObject& line);
    // The smallest step a side key makes: never zero, so a press always moves.
    std::int32_t keyStep() const;

    void hoverMarker(double y);
    void hoverCursors(double x);
    void dragCursors(double x);
    void placeMarker(double y);
    bool nearMarker(double y, double tolerance) const;

    Instrument& s_;
    MainControls& ui_;
    form::EventLoop& loop_;
    ZoomWindow& zoom_;
    CursorHooks hooks_;
};

}  // namespace korvan::app
