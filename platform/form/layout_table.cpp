/*
 * Builds a form's controls from its layout table, row by row. Each row's container is looked up
 * among the controls already built, then a control of the row's kind is added and its look is
 * applied. Lines, timers, surfaces and file lists get their own types; other kinds become plain
 * controls.
 */
#include "form/layout_table.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "form/file_list.h"
#include "form/form.h"
#include "form/surface.h"
#include "form/timer.h"

namespace korvan::form {

namespace {

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The size an auto-size label takes for its caption, for a view that does not
// measure text itself. A character cell is as wide and high as the font size
// (a point is 20 twips); CJK and full-width characters fill one, others half.
TextExtent estimateExtent(const std::string& text, double fontSize) {
    // Example: a 9-point font gives a 180-twip cell, so "AB" measures two half cells, 180 by 180
    // twips.
    const int cell = static_cast<int>(std::lround(fontSize * 20));
    int lines = 1, lineUnits = 0, widestUnits = 0;  // units of half a cell
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the sequence length. 3- and 4-byte characters count as a full
        // cell, 1- and 2-byte ones as half a cell.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (text[i] == '\n') {
            ++lines;
            lineUnits = 0;
        } else if (text[i] != '\r') {
            lineUnits += length >= 3 ? 2 : 1;
            if (lineUnits > widestUnits) widestUnits = lineUnits;
        }
        i += length;
    }
    // Every line counts toward the height, empty ones included, so "a\nb" is two cells high.
    return {widestUnits * cell / 2, lines * cell};
}

void applyLook(Control& control, const ControlSpec& row) {
    int width = row.width, height = row.height;
    // The estimate applies only when both sizes are zero; a row with one size given keeps zero in
    // the other.
    if (row.autoSize && width == 0 && height == 0) {
        const TextExtent extent = estimateExtent(row.caption, row.font.size);
        width = extent.width;
        height = extent.height;
    }
    control.move(row.left, row.top, width, height);
    control.setBackColor(row.back);
    control.setForeColor(row.fore);
    control.setTransparent(row.transparent);
    control.setFont(row.font);
    control.setAlignment(row.alignment);
    control.setAutoSize(row.autoSize);
    control.setCaption(row.caption);
    control.setTag(row.tag);
    control.setToolTip(row.toolTip);
    control.setVisible(row.visible);
    control.setEnabled(row.enabled);
    control.setBorder(row.border);
    control.setMousePointer(row.handPointer ? MousePointer::Hand : MousePointer::Default);
}

Control& containerOf(Form& form, const ControlSpec& row) {
    // A null container or the form's own name places the row directly on the form. Any other
    // container must already be built, which is why rows list containers first.
    if (row.container == nullptr || form.name() == row.container) return form;
    if (Control* container = form.find(row.container)) return *container;
    throw std::logic_error(std::string("container ") + row.container + " of " + row.name +
                           " is not built before it");
}

void build(Form& form, const ControlSpec& row, EventLoop& loop) {
    Control& container = containerOf(form, row);
    switch (row.kind) {
        case ControlKind::Line: {
            auto& line = form.add<LineObject>(row.name, row.index, container);
            line.setPointsTwips(row.ends.x1, row.ends.y1, row.ends.x2, row.ends.y2);
            line.setBorderColor(row.fore);
            line.setBorderStyle(row.style);
            line.setBorderWidth(row.lineWidth);
            // Lines take only their end points, colour, style, width and visibility; applyLook is
            // not used for them.
            line.setVisible(row.visible);
            return;
        }
        case ControlKind::Timer:
            // Timers get the loop and no look at all.
            form.add<Timer>(row.name, row.index, container, loop);
            return;
        case ControlKind::Surface: {
            auto& surface = form.add<Surface>(row.name, row.index, container);
            surface.setDrawWidth(row.drawWidth);
            applyLook(surface, row);
            return;
        }
        case ControlKind::FileList:
            applyLook(form.add<FileList>(row.name, row.index, container), row);
            return;
        case ControlKind::Form:
            // A form cannot be nested inside a form, so such a row is rejected.
            throw std::logic_error(std::string("row ") + row.name + " asks for a form in a form");
        default:
            applyLook(form.add(row.kind, row.name, row.index, container), row);
            return;
    }
}

}  // namespace

void buildLayout(Form& form, const FormSpec& design, std::span<const ControlSpec> rows,
                 EventLoop& loop) {
    form.setCaption(design.caption);
    form.move(0, 0, design.width, design.height);
    form.setBackColor(design.back);
    // Rows are built in table order, and adding also hands out z-orders, so later rows get higher
    // ones.
    for (const ControlSpec& row : rows) build(form, row, loop);
}

}  // namespace korvan::form
