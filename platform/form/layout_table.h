#pragma once
// A form's design as data: the form itself and one row per control, in build
// order. Build order is front order (later rows lie in front of earlier
// siblings), and a container always comes before its children. The builder
// turns such a table into the controls of a form.

#include <span>

#include "form/color.h"
#include "form/control.h"
#include "form/line_object.h"

namespace korvan::form {

class EventLoop;
class Form;

// End points of a line object in twips from its container's top-left corner.
struct LineEnds {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct ControlSpec {
    const char* name;
    int index = -1;
    ControlKind kind = ControlKind::Label;
    // Qualified design name of the container; none, or the form's own name,
    // for the form itself.
    const char* container = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    Color back = colors::ButtonFace;
    Color fore = colors::Black;
    bool transparent = false;
    Font font = {};
    Alignment alignment = Alignment::Left;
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
    LineStyle style = LineStyle::Solid;
    int lineWidth = 1;
};

// The form itself: its design name, caption (the window title), size in twips
// and back colour. Its place is set by whoever shows it.
struct FormSpec {
    const char* name;
    const char* caption = "";
    int width = 0, height = 0;
    Color back = colors::ButtonFace;
};

// Gives the form its design and adds the rows' controls to it, in order.
// Throws std::logic_error for a row whose container is not built before it,
// and for a name that comes twice: both are faults of the table.
void buildLayout(Form& form, const FormSpec& design, std::span<const ControlSpec> rows,
                 EventLoop& loop);

}  // namespace korvan::form
