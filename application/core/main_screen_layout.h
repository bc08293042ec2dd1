#pragma once
// The design of frmMain as data: one row per control, in build order. Build
// order is front order (later rows lie in front of earlier siblings), and a
// container always comes before its children.

#include <span>

#include "form/control.h"
#include "form/line_object.h"

namespace korvan::app {

// End points of a line object in twips from its container's top-left corner.
struct LineEnds {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct ControlSpec {
    const char* name;
    int index = -1;
    form::ControlKind kind = form::ControlKind::Label;
    // Qualified design name of the container; "frmMain" for the form itself.
    const char* container = "frmMain";
    int left = 0, top = 0, width = 0, height = 0;
    form::Color back = form::colors::ButtonFace;
    form::Color fore = form::colors::Black;
    bool transparent = false;
    form::Font font = {};
    form::Alignment alignment = form::Alignment::Left;
    // An auto-size label given no size gets one estimated from its caption.
    bool autoSize = false;
    const char* caption = "";
    const char* tag = "";
    const char* toolTip = "";
    bool visible = true;
    bool enabled = true;
    bool border = false;
    bool handPointer = false;
    // Surfaces only.
    int drawWidth = 1;
    // Line objects only.
    LineEnds ends = {};
    form::LineStyle style = form::LineStyle::Solid;
    int lineWidth = 1;
};

// The design of frmMain's controls (the form itself excluded).
std::span<const ControlSpec> mainScreenLayout();

// frmMain itself.
inline constexpr const char* kMainFormName = "frmMain";
inline constexpr const char* kMainFormTitle = "KORVAN200";
inline constexpr int kMainFormWidth = 13590;
inline constexpr int kMainFormHeight = 9255;
inline constexpr form::Color kMainFormBack{0x000000};

}  // namespace korvan::app
