// The pointer on the trace area: a press near a cursor moves it there;
// hovering picks the cursor a drag will move (the start cursor within 20 % of
// the pointer's x, the end cursor within 4 %); dragging moves it between its
// limits; and while the cursors are away the level marker at the right edge
// can be grabbed and dragged.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/activity.h"
#include "core/saturate.h"
#include "display/cursors.h"

namespace korvan::app {

namespace {

// A press moves a cursor lying within this many units of the pointer.
constexpr double PressReach = 3;
// Hover shares, in per cent of the pointer's x.
constexpr float StartHoverShare = 20;
constexpr float EndHoverShare = 4;
constexpr float EndDragShare = 6;
// The marker is grabbed within 3 units, dragged within 50, and stays inside
// +-110 of the middle.
constexpr double MarkerReach = 3;
constexpr double MarkerDragReach = 50;
constexpr double MarkerRange = 110;

// How far x lies from a line, in per cent of x (single precision).
float shareOfX(double x, double lineX) {
    return static_cast<float>(std::abs(x - lineX) / x * 100);
}

}  // namespace

bool Cursors::nearMarker(double y, double tolerance) const {
    return std::abs(y - ui_.Line6[3].y1()) <= tolerance;
}

void Cursors::placeMarker(double y) {
    form::LineObject& stroke = ui_.Line6[3];
    stroke.setVisible(true);
    stroke.setPoints(990, y, 1024, y);
    stroke.setDrawMode(form::DrawMode::CopyPen);
    ui_.Line6[0].setVisible(true);
    ui_.Line6[0].setPoints(1004, y, 1024, y - 3);
    ui_.Line6[2].setVisible(true);
    ui_.Line6[2].setPoints(1004, y, 1024, y + 3);
    // y is within +-110 here, so the level fits 16 bits.
    s_.MarkerLevel = static_cast<std::int16_t>(std::nearbyint(y));
    ui_.lblpicoffset.setTop(static_cast<int>(std::lround(ui_.picmain.toTwipsY(y + 20))));
    ui_.lblpicoffset.setCaption(std::to_string(s_.MarkerLevel));
}

void Cursors::picmain_MouseDown(form::MouseButton, double x, double y) {
    StampActivity(s_, loop_);
    if (std::abs(x - ui_.Line1.x1()) <= PressReach && s_.StartCursorOn != 0) {
        ui_.Line1.setVisible(true);
        s_.Line1Old = s_.T1 = place(ui_.Line1, x);
    } else if (std::abs(x - ui_.Line2.x1()) <= PressReach && s_.EndCursorOn != 0) {
        ui_.Line2.setVisible(true);
        s_.Line2Old = s_.T2 = place(ui_.Line2, x);
    }
    if (nearMarker(y, MarkerReach) && std::abs(y) < MarkerRange && s_.CursorsShown == 0 &&
        s_.MarkerGrab == FlagTrue) {
        placeMarker(y);
        run(hooks_.Drawing);
    }
}

void Cursors::picmain_MouseMove(form::MouseButton button, double x, double y) {
    if (s_.MouseCursorMode == "NO") return;
    if (s_.CursorsShown == 0) hoverMarker(y);
    if (x != 0 && s_.CursorsShown != 0) hoverCursors(x);
    if (button != form::MouseButton::Left) return;
    if (x != 0) dragCursors(x);
    if (nearMarker(y, MarkerDragReach) && std::abs(y) < MarkerRange && s_.MarkerGrab != 0 &&
        s_.CursorsShown == 0) {
        ui_.picmain.setMousePointer(form::MousePointer::SizeNS);
        placeMarker(y);
        run(hooks_.Drawing);
    }
}

void Cursors::hoverMarker(double y) {
    const bool over = nearMarker(y, MarkerReach);
    ui_.picmain.setMousePointer(over ? form::MousePointer::SizeNS : form::MousePointer::Default);
    s_.MarkerGrab = over ? FlagTrue : FlagFalse;
}

void Cursors::hoverCursors(double x) {
    // The start cursor wins when both are near.
    if (shareOfX(x, ui_.Line1.x1()) <= StartHoverShare) {
        ui_.picmain.setMousePointer(form::MousePointer::SizeWE);
        s_.StartCursorOn = FlagTrue;
        s_.EndCursorOn = FlagFalse;
    } else if (shareOfX(x, ui_.Line2.x1()) <= EndHoverShare) {
        ui_.picmain.setMousePointer(form::MousePointer::SizeWE);
        s_.StartCursorOn = FlagFalse;
        s_.EndCursorOn = FlagTrue;
    } else {
        ui_.picmain.setMousePointer(form::MousePointer::Default);
    }
}

void Cursors::dragCursors(double x) {
    const bool nearEnd = shareOfX(x, ui_.Line2.x1()) <= EndDragShare;
    const std::int32_t a = s_.Line1Old;
    const std::int32_t b = s_.Line2Old;
    const bool startOn = s_.StartCursorOn != 0;
    const bool endOn = s_.EndCursorOn != 0;
    // A drag ends a held side-key move.
    run(hooks_.StopMove);

    const double width = ui_.picmain.scaleWidth();
    if (s_.CursorMinX > s_.Line1Old - s_.Xmove) {
        // The start cursor sits at its left limit: put it back a little inside,
        // unless the operator is about to drag the end cursor.
        if (!(a < b && nearEnd && startOn && !endOn)) {
            const double inside = s_.CursorMinX + 2.0 * s_.Xmove;
            ui_.Line1.setX1(inside);
            ui_.Line1.setX2(inside);
            s_.Line1Old = clampToInt32(std::nearbyint(ui_.Line1.x1()));
        }
    } else if (s_.CursorMinX < s_.Line1Old - s_.Xmove && startOn && !endOn &&
               s_.Line1Old < s_.Line2Old) {
        ui_.picmain.setMousePointer(form::MousePointer::SizeWE);
        x = std::min(std::max(x, 1.0), width - 1);
        x = std::min(x, static_cast<double>(s_.Line2Old));
        if (x > 10) place(ui_.Line1, x);
        s_.Line1Old = s_.T1 = clampToInt32(std::nearbyint(ui_.Line1.x1()));
        follow(ui_.Line1);
    }

    if (shareOfX(x, ui_.Line2.x1()) <= EndDragShare && s_.Line1Old < s_.Line2Old && endOn &&
        !startOn) {
        ui_.picmain.setMousePointer(form::MousePointer::SizeWE);
        x = std::min(std::max(x, 1.0), width - 1);
        x = std::max(x, static_cast<double>(s_.Line1Old));
        if (x > 10) {
            // Only the x moves: the line keeps its draw mode.
            ui_.Line2.setX1(x);
            ui_.Line2.setX2(x);
        }
        s_.Line2Old = s_.T2 = clampToInt32(std::nearbyint(ui_.Line2.x1()));
        follow(ui_.Line2);
    }
}

}  // namespace korvan::app
