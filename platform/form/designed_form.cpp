/*
 * Owns a Form built by buildLayout from a design and its control rows, and finds its controls by
 * name and index. The typed accessors use dynamic_cast on references, so asking for a control as
 * the wrong kind throws std::bad_cast. Timers and file lists are looked up with index -1, by plain
 * name only.
 */
#include "form/designed_form.h"

namespace korvan::form {

DesignedForm::DesignedForm(const FormSpec& design, std::span<const ControlSpec> rows,
                           EventLoop& loop)
    : form_(std::make_unique<Form>(design.name)) {
    buildLayout(*form_, design, rows, loop);
}

DesignedForm::~DesignedForm() = default;

Control& DesignedForm::operator()(const std::string& name, int index) {
    return form_->at(name, index);
}

const Control& DesignedForm::operator()(const std::string& name, int index) const {
    return form_->at(name, index);
}

Surface& DesignedForm::surface(const std::string& name, int index) {
    return dynamic_cast<Surface&>(form_->at(name, index));
}

LineObject& DesignedForm::line(const std::string& name, int index) {
    return dynamic_cast<LineObject&>(form_->at(name, index));
}

Timer& DesignedForm::timer(const std::string& name) {
    return dynamic_cast<Timer&>(form_->at(name, -1));
}

FileList& DesignedForm::fileList(const std::string& name) {
    return dynamic_cast<FileList&>(form_->at(name, -1));
}

// Keeps this form's size and aligns its centre with the other's. For example, other left 1000 and
// width 6000 with this width 2000 gives left 1000 + (6000 - 2000) / 2 = 3000.
void DesignedForm::centreOver(const Form& other) {
    form_->move(other.left() + (other.width() - form_->width()) / 2,
                other.top() + (other.height() - form_->height()) / 2, form_->width(),
                form_->height());
}

}  // namespace korvan::form
