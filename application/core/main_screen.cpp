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

void applyLook(form::Control& control, const ControlSpec& spec) {
    int width = spec.width, height = spec.height;
    if (spec.autoSize && width == 0 && height == 0) {
        const TextExtent extent = estimateExtent(spec.caption, spec.font.size);
        width = extent.width;
        height = extent.height;
    }
    control.move(spec.left, spec.top, width, height);
    control.setBackColor(spec.back);
    control.setForeColor(spec.fore);
    control.setTransparent(spec.transparent);
    control.setFont(spec.font);
    control.setAlignment(spec.alignment);
    control.setAutoSize(spec.autoSize);
    control.setCaption(spec.caption);
    control.setTag(spec.tag);
    control.setToolTip(spec.toolTip);
    control.setVisible(spec.visible);
    control.setEnabled(spec.enabled);
    control.setBorder(spec.border);
    control.setMousePointer(spec.handPointer ? form::MousePointer::Hand
                                             : form::MousePointer::Default);
}

}  // namespace

MainScreen::MainScreen(form::EventLoop& loop)
    : form_(std::make_unique<form::Form>(kMainFormName)) {
    form_->setCaption(kMainFormTitle);
    form_->move(0, 0, kMainFormWidth, kMainFormHeight);
    form_->setBackColor(kMainFormBack);
    for (const ControlSpec& spec : mainScreenLayout()) build(spec, loop);
}

MainScreen::~MainScreen() = default;

void MainScreen::build(const ControlSpec& spec, form::EventLoop& loop) {
    form::Control* container = std::string_view(spec.container) == kMainFormName
                                   ? form_.get()
                                   : form_->find(spec.container);
    if (container == nullptr) {
        throw std::logic_error(std::string("container ") + spec.container + " of " + spec.name +
                               " is not built before it");
    }
    switch (spec.kind) {
    case form::ControlKind::Line: {
        auto& line = form_->add<form::LineObject>(spec.name, spec.index, *container);
        line.setPointsTwips(spec.ends.x1, spec.ends.y1, spec.ends.x2, spec.ends.y2);
        line.setBorderColor(spec.fore);
        line.setBorderStyle(spec.style);
        line.setBorderWidth(spec.lineWidth);
        line.setVisible(spec.visible);
        return;
    }
    case form::ControlKind::Timer:
        form_->add<form::Timer>(spec.name, spec.index, *container, loop);
        return;
    case form::ControlKind::Surface: {
        auto& surface = form_->add<form::Surface>(spec.name, spec.index, *container);
        surface.setDrawWidth(spec.drawWidth);
        applyLook(surface, spec);
        return;
    }
    case form::ControlKind::FileList:
        applyLook(form_->add<form::FileList>(spec.name, spec.index, *container), spec);
        return;
    default:
        applyLook(form_->add(spec.kind, spec.name, spec.index, *container), spec);
        return;
    }
}

form::Form& MainScreen::form() { return *form_; }
const form::Form& MainScreen::form() const { return *form_; }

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
