/*
 * Each control links itself into its container's child list when it is built. Every property
 * setter compares the new value with the stored one, stores it and then tells the observers what
 * kind of change it was, so setting an unchanged value notifies nobody. Event methods call their
 * slot only when a handler is bound. typeChar edits text through setText, so typing notifies like
 * any caption change. Observers are told in registration order and carry ids from a per-control
 * counter.
 */
#include "form/control.h"

#include <algorithm>

#include "form/form.h"

namespace korvan::form {

Control::Control(ControlKind kind, std::string name, int index, Control* container)
    : kind_(kind), name_(std::move(name)), index_(index), container_(container) {
    // Children are listed in construction order.
    if (container_ != nullptr) container_->children_.push_back(this);
}

Control::~Control() = default;

std::string Control::qualifiedName() const {
    // Any negative index gives the plain name; index 0 still gives "name(0)".
    if (index_ < 0) return name_;
    return name_ + "(" + std::to_string(index_) + ")";
}

Form* Control::form() {
    Control* c = this;
    while (c->container_ != nullptr) c = c->container_;
    // Walks up to the topmost container. A root that is not of kind Form yields null, for example
    // a control built with no container.
    return c->kind_ == ControlKind::Form ? static_cast<Form*>(c) : nullptr;
}

void Control::move(int left, int top, int width, int height) {
    // All four values are compared, so any mix of changes gives exactly one Geometry notification.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notify(Change::Geometry);
}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    notify(Change::Visible);
}

void Control::setEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    notify(Change::Enabled);
}

bool Control::reachable() const {
    // Walks from this control up to the root. Any hidden or disabled link, the form included,
    // makes it unreachable.
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->visible_ || !c->enabled_) return false;
    }
    return true;
}

void Control::setCaption(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    notify(Change::Text);
}

void Control::setToolTip(const std::string& v) {
    if (v == toolTip_) return;
    toolTip_ = v;
    notify(Change::ToolTip);
}

void Control::setTag(const std::string& v) {
    if (v == tag_) return;
    tag_ = v;
    notify(Change::Tag);
}

void Control::setBackColor(Color c) {
    if (c == back_) return;
    back_ = c;
    notify(Change::Colors);
}

void Control::setForeColor(Color c) {
    if (c == fore_) return;
    fore_ = c;
    notify(Change::Colors);
}

void Control::setTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    notify(Change::Colors);
}

void Control::setFont(const Font& f) {
    if (f == font_) return;
    font_ = f;
    notify(Change::Font);
}

void Control::setAlignment(Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    notify(Change::Layout);
}

void Control::setAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    notify(Change::Layout);
}

void Control::setBorder(bool v) {
    if (v == border_) return;
    border_ = v;
    notify(Change::Layout);
}

void Control::setMousePointer(MousePointer p) {
    if (p == pointer_) return;
    pointer_ = p;
    notify(Change::Layout);
}

void Control::bringToFront() {
    Form* f = form();
    // On a form, takes the form's next z order. Without one, it just rises one above its own
    // previous value. It notifies even when the value ends up the same.
    zOrder_ = f != nullptr ? f->nextZOrder() : zOrder_ + 1;
    notify(Change::ZOrder);
}

void Control::click() {
    if (onClick) onClick();
}

void Control::doubleClick() {
    if (onDblClick) onDblClick();
}

void Control::mouseDown(MouseButton b, double x, double y) {
    if (onMouseDown) onMouseDown(b, x, y);
}

void Control::mouseMove(MouseButton b, double x, double y) {
    if (onMouseMove) onMouseMove(b, x, y);
}

void Control::mouseUp(MouseButton b, double x, double y) {
    if (onMouseUp) onMouseUp(b, x, y);
}

void Control::keyDown(int keyCode) {
    if (onKeyDown) onKeyDown(keyCode);
}

void Control::keyUp(int keyCode) {
    if (onKeyUp) onKeyUp(keyCode);
}

void Control::typeChar(int keyAscii) {
    // The handler gets keyAscii by reference; a 0 left by the handler stops the edit.
    if (onKeyPress) onKeyPress(keyAscii);
    if (keyAscii == 0) return;
    std::string t = text_;
    if (keyAscii == 8) {
        // Remove one whole UTF-8 character.
        while (!t.empty()) {
            const auto last = static_cast<unsigned char>(t.back());
            t.pop_back();
            // Continuation bytes (10xxxxxx) are popped until a lead or ASCII byte is removed. A
            // three-byte character therefore loses two continuation bytes and then its lead byte.
            if ((last & 0xC0) != 0x80) break;
        }
    } else if (keyAscii >= 32 && keyAscii < 127) {
        t.push_back(static_cast<char>(keyAscii));
    } else {
        return;
    }
    setText(t);
}

int Control::addObserver(Observer observer) {
    // Ids start at 1 and only grow, so an id is never reused within a control.
    const int id = nextObserverId_++;
    observers_.push_back({id, std::move(observer)});
    return id;
}

void Control::removeObserver(int id) {
    // An id that is not registered removes nothing.
    std::erase_if(observers_, [id](const ObserverSlot& s) { return s.id == id; });
}

void Control::notify(Change change) {
    // By index, so that an observer may add another while being told.
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        // Copied before the call, so it stays valid if the observer adds another and the vector
        // reallocates.
        const Observer observer = observers_[i].observer;
        observer(*this, change);
    }
}

}  // namespace korvan::form
