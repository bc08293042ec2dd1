#include "core/main_screen.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "core/main_screen_layout.h"

namespace korvan::app {

namespace {

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The size an auto-size label takes for its caption, for a view that does not
// measure text itself. A character cell is as wide and high as the font size
// (a point is 20 twips); CJK and full-width characters fill one, others half.
TextExtent estimateExtent(const std::string& text, double fontSize) {
    const int cell = static_cast<int>(std::lround(fontSize * 20));
    int lines = 1, lineUnits = 0, widestUnits = 0;  // units of half a cell
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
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
    return {widestUnits * cell / 2, lines * cell};
}

void applyLook(form::Control& control, const ControlSpec& row) {
    int width = row.width, height = row.height;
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
    control.setMousePointer(row.handPointer ? form::MousePointer::Hand
                                            : form::MousePointer::Default);
}

}  // namespace

MainScreen::MainScreen(form::EventLoop& loop) : form_(std::make_unique<form::Form>(kMainFormName)) {
    form_->setCaption(kMainFormTitle);
    form_->move(0, 0, kMainFormWidth, kMainFormHeight);
    form_->setBackColor(kMainFormBack);
    for (const ControlSpec& row : mainScreenLayout()) build(row, loop);
}

MainScreen::~MainScreen() = default;

void MainScreen::build(const ControlSpec& row, form::EventLoop& loop) {
    form::Control* container =
        std::string_view(row.container) == kMainFormName ? form_.get() : form_->find(row.container);
    if (container == nullptr) {
        throw std::logic_error(std::string("container ") + row.container + " of " + row.name +
                               " is not built before it");
    }
    switch (row.kind) {
        case form::ControlKind::Line: {
            auto& line = form_->add<form::LineObject>(row.name, row.index, *container);
            line.setPointsTwips(row.ends.x1, row.ends.y1, row.ends.x2, row.ends.y2);
            line.setBorderColor(row.fore);
            line.setBorderStyle(row.style);
            line.setBorderWidth(row.lineWidth);
            line.setVisible(row.visible);
            return;
        }
        case form::ControlKind::Timer:
            form_->add<form::Timer>(row.name, row.index, *container, loop);
            return;
        case form::ControlKind::Surface: {
            auto& surface = form_->add<form::Surface>(row.name, row.index, *container);
            surface.setDrawWidth(row.drawWidth);
            applyLook(surface, row);
            return;
        }
        case form::ControlKind::FileList:
            applyLook(form_->add<form::FileList>(row.name, row.index, *container), row);
            return;
        default:
            applyLook(form_->add(row.kind, row.name, row.index, *container), row);
            return;
    }
}

form::Form& MainScreen::form() {
    return *form_;
}
const form::Form& MainScreen::form() const {
    return *form_;
}

form::Control& MainScreen::operator()(const std::string& name, int index) {
    return form_->at(name, index);
}

form::Surface& MainScreen::surface(const std::string& name, int index) {
    return dynamic_cast<form::Surface&>(form_->at(name, index));
}

form::LineObject& MainScreen::line(const std::string& name, int index) {
    return dynamic_cast<form::LineObject&>(form_->at(name, index));
}

form::Timer& MainScreen::timer(const std::string& name) {
    return dynamic_cast<form::Timer&>(form_->at(name, -1));
}

form::FileList& MainScreen::fileList(const std::string& name) {
    return dynamic_cast<form::FileList&>(form_->at(name, -1));
}

}  // namespace korvan::app
