/*
 * Owns a form's controls and indexes them by qualified name folded to lower ASCII, so lookups
 * ignore case. Each added control receives the next z-order in adding order. show and hide set
 * visibility every time but report only real changes of the shown state.
 */
#include "form/form.h"

#include <stdexcept>

#include "services/text_encoding.h"

namespace korvan::form {

namespace {
// Control names are found regardless of ASCII case, as the design's were.
std::string folded(std::string_view name) {
    return services::lowerAscii(name);
}
}  // namespace

// A form starts hidden until show() is called.
Form::Form(std::string name) : Control(ControlKind::Form, std::move(name), -1, nullptr) {
    setVisible(false);
}

Control& Form::add(ControlKind kind, const std::string& name, int index, Control& container) {
    auto owned = std::make_unique<Control>(kind, name, index, &container);
    Control& ref = *owned;
    adopt(std::move(owned));
    return ref;
}

void Form::adopt(std::unique_ptr<Control> control) {
    const std::string key = folded(control->qualifiedName());
    // Names that differ only in case collide, since the key is folded.
    if (byName_.count(key) != 0) {
        throw std::logic_error("control " + control->qualifiedName() + " exists twice on " +
                               name());
    }
    control->zOrder_ = nextZOrder();
    byName_[key] = control.get();
    controls_.push_back(std::move(control));
}

Control* Form::find(const std::string& qualifiedName) const {
    const auto it = byName_.find(folded(qualifiedName));
    return it == byName_.end() ? nullptr : it->second;
}

Control& Form::at(const std::string& name, int index) const {
    // An index of 0 or more is appended in the design's form, e.g. "cmdKey" with 3 becomes
    // "cmdKey(3)".
    const std::string q = index < 0 ? name : name + "(" + std::to_string(index) + ")";
    Control* c = find(q);
    if (c == nullptr) throw std::out_of_range("no control " + q + " on " + this->name());
    return *c;
}

void Form::requestClose() {
    if (onCloseRequest) onCloseRequest();
}

void Form::show() {
    // Visibility is set even when the form is already shown; onShownChanged fires only on a real
    // change.
    setVisible(true);
    if (shown_) return;
    shown_ = true;
    if (onShownChanged) onShownChanged(*this, true);
}

void Form::hide() {
    setVisible(false);
    if (!shown_) return;
    shown_ = false;
    if (onShownChanged) onShownChanged(*this, false);
}

}  // namespace korvan::form
