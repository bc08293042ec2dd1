/*
 * Places two vertical cursor lines on the trace area, keeps their sample positions in the shared
 * Instrument state (Line1Old with T1, Line2Old with T2), and after each move recentres and redraws
 * the zoom window and recomputes time and distance. The side-key steps are limited by the screen
 * edges and by each other, and they call the StopMove hook when a limit stops them. The arrow keys
 * move whichever cursor is flagged active, with no limits. connect must run before picmain's key
 * and pointer events reach these methods.
 */
#include "display/cursors.h"

#include <algorithm>
#include <cmath>

#include "core/activity.h"
#include "core/saturate.h"
#include "core/trace_geometry.h"
#include "display/distance.h"
#include "form/keys.h"

namespace korvan::app {

namespace {

// The held move of the end cursor stops near the right edge of the screen.
constexpr double EndCursorStopShare = 0.98;

}  // namespace

// The object keeps references to the state, controls, loop and zoom window, so these must outlive
// it.
Cursors::Cursors(Instrument& state, MainControls& ui, form::EventLoop& loop, ZoomWindow& zoom,
                 CursorHooks hooks)
    : s_(state), ui_(ui), loop_(loop), zoom_(zoom), hooks_(std::move(hooks)) {}

void Cursors::connect() {
    // Each handler captures this, so the object must live as long as picmain can raise these
    // events.
    ui_.picmain.onKeyDown = [this](int keyCode) { picmain_KeyDown(keyCode); };
    ui_.picmain.onMouseDown = [this](form::MouseButton b, double x, double y) {
        picmain_MouseDown(b, x, y);
    };
    ui_.picmain.onMouseMove = [this](form::MouseButton b, double x, double y) {
        picmain_MouseMove(b, x, y);
    };
}

void Cursors::Calculate() {
    app::Calculate(s_, ui_);
}

// Returns the rounded x of the line, so place(line, 12.5) gives 12 and place(line, 13.5) gives 14.
std::int32_t Cursors::place(form::LineObject& line, double x) {
    const form::Surface& picmain = ui_.picmain;
    // The line spans the whole scaled height, from scaleTop down to scaleTop plus scaleHeight.
    line.setPoints(x, picmain.scaleTop(), x, picmain.scaleTop() + picmain.scaleHeight());
    line.setDrawMode(form::DrawMode::CopyPen);
    // The default floating-point environment rounds halves to the even neighbour.
    return clampToInt32(std::nearbyint(line.x1()));
}

// Calculate reads T1 and T2, so callers store the new position before calling this.
void Cursors::follow(const form::LineObject& line) {
    zoom_.centreOn(line);
    zoom_.DrawZoom();
    Calculate();
}

std::int32_t Cursors::keyStep() const {
    // An Xmove of 0 or less still gives a step of 1, while an Xmove of 5 gives 5.
    return std::max<std::int32_t>(s_.Xmove, 1);
}

void Cursors::ShowCursors() {
    // CursorsShown is set only at the end, so a second call does nothing until something clears
    // it.
    if (s_.CursorsShown != 0) return;
    const form::Surface& picmain = ui_.picmain;
    ui_.Line1.setVisible(true);
    // A T1 of 0 counts as no remembered position and puts the cursor StartCursorHome right of
    // scaleLeft.
    s_.Line1Old = place(ui_.Line1, picmain.scaleLeft() + (s_.T1 != 0 ? s_.T1 : StartCursorHome));
    s_.T1 = s_.Line1Old;
    // StartCursorLeft stops at this limit.
    s_.CursorMinX = static_cast<float>(picmain.scaleLeft() + StartCursorMargin);
    ui_.Line2.setVisible(true);
    // With scaleLeft 0 and scaleWidth 1000, a T2 of 0 places the end cursor at x = 750.
    s_.Line2Old = place(ui_.Line2, s_.T2 != 0 ? picmain.scaleLeft() + s_.T2
                                              : picmain.scaleLeft() + picmain.scaleWidth() * 3 / 4);
    s_.T2 = s_.Line2Old;
    Calculate();
    s_.CursorsShown = FlagTrue;
}

void Cursors::RestoreCursors() {
    const form::Surface& picmain = ui_.picmain;
    // Only the line moves here, and Line1Old keeps its value.
    place(ui_.Line1, s_.Line1Old);
    ui_.Line2.setVisible(true);
    s_.Line2Old = place(ui_.Line2, s_.T2 != 0 ? picmain.scaleLeft() + s_.T2
                                              : picmain.scaleLeft() + picmain.scaleWidth() * 3 / 4);
    s_.T2 = s_.Line2Old;
    Calculate();
}

void Cursors::PlaceEndCursor(double x) {
    ui_.Line2.setVisible(true);
    s_.Line2Old = place(ui_.Line2, x);
    s_.T2 = s_.Line2Old;
}

void Cursors::StartCursorLeft() {
    const std::int32_t target = s_.Line1Old - keyStep();
    // With Line1Old 20, a step of 5 and CursorMinX 16, the target 15 stops the held move without
    // moving the cursor.
    if (s_.CursorMinX >= target) {
        run(hooks_.StopMove);
        return;
    }
    s_.Line1Old = s_.T1 = place(ui_.Line1, target);
    follow(ui_.Line1);
}

void Cursors::StartCursorRight() {
    // A right step makes the start cursor the one the arrow keys move.
    s_.StartCursorOn = FlagTrue;
    s_.EndCursorOn = FlagFalse;
    const std::int32_t target = s_.Line1Old + keyStep();
    // Past the right edge the press does nothing, and the held move does not stop.
    if (target > ui_.picmain.scaleWidth() - 1) return;
    // The start cursor may land on the end cursor but may not pass it.
    if (target > s_.Line2Old) {
        run(hooks_.StopMove);
        return;
    }
    s_.Line1Old = s_.T1 = place(ui_.Line1, target);
    follow(ui_.Line1);
}

void Cursors::EndCursorLeft() {
    const std::int32_t target = s_.Line2Old - keyStep();
    if (target <= 1) {
        // At the left edge: nothing moves.
    } else if (target < s_.Line1Old) {
        run(hooks_.StopMove);
    } else {
        s_.Line2Old = s_.T2 = place(ui_.Line2, target);
        follow(ui_.Line2);
    }
    // The end cursor never stays left of the start cursor.
    if (s_.Line2Old < s_.Line1Old) {
        s_.Line2Old = s_.Line1Old;
        ui_.Line2.setX1(s_.Line1Old);
        ui_.Line2.setX2(s_.Line1Old);
    }
}

void Cursors::EndCursorRight() {
    // Near the right edge the held move ends, after this one step. The edge is
    // sWidth samples away, which is not the range in metres.
    if (s_.Line2Old > s_.sWidth * EndCursorStopShare) run(hooks_.StopMove);
    // With sWidth 1000, a Line2Old of 981 ends the held move, yet this press still takes its step.
    const std::int32_t target = s_.Line2Old + keyStep();
    if (target > ui_.picmain.scaleWidth() - 1) return;
    s_.EndCursorOn = FlagTrue;
    s_.StartCursorOn = FlagFalse;
    s_.Line2Old = s_.T2 = place(ui_.Line2, target);
    follow(ui_.Line2);
}

void Cursors::picmain_KeyDown(int keyCode) {
    // Every key press stamps activity first, whatever the key.
    StampActivity(s_, loop_);
    // The arrow keys move the active cursor by its step, without limits.
    const double step = s_.Xmove;
    // When both flags are set, both blocks run and both cursors move.
    if (s_.StartCursorOn != 0) {
        if (keyCode == form::keys::Left) {
            place(ui_.Line1, s_.Line1Old - step);
        } else if (keyCode == form::keys::Right) {
            ui_.Line1.setVisible(true);
            place(ui_.Line1, s_.Line1Old + step);
        }
        // The position is read back from the line, so any key other than Left or Right keeps the
        // cursor in place but still refreshes the zoom and the distance.
        s_.Line1Old = s_.T1 = clampToInt32(std::nearbyint(ui_.Line1.x1()));
        follow(ui_.Line1);
    }
    if (s_.EndCursorOn == FlagTrue) {
        if (keyCode == form::keys::Left) {
            place(ui_.Line2, s_.Line2Old - step);
        } else if (keyCode == form::keys::Right) {
            place(ui_.Line2, s_.Line2Old + step);
        }
        s_.Line2Old = s_.T2 = clampToInt32(std::nearbyint(ui_.Line2.x1()));
        follow(ui_.Line2);
    }
}

}  // namespace korvan::app
