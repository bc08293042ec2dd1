/*
 * A drawing surface that records segments and text in user units. It maps between those units and
 * twips through a user scale, or one to one when no scale is set. Each content change bumps a
 * version and notifies Content.
 */
#include "form/surface.h"

namespace korvan::form {

Surface::Surface(std::string name, int index, Control* container)
    : Control(ControlKind::Surface, std::move(name), index, container) {
    setBackColor(colors::Window);
}

void Surface::setScale(double left, double top, double right, double bottom) {
    userScale_ = true;
    scaleLeft_ = left;
    scaleTop_ = top;
    // Right and bottom become width and height. For example, setScale(0, 100, 10, 0) gives width
    // 10 and height -100, so y grows upward.
    scaleWidth_ = right - left;
    scaleHeight_ = bottom - top;
    currentX_ = left;
    currentY_ = top;
    // The drawn content is kept in user units: a new scale re-maps it, and the
    // line objects keep their physical place.
    notify(Change::Content);
}

void Surface::resetScale() {
    userScale_ = false;
    notify(Change::Content);
}

double Surface::scaleLeft() const {
    return userScale_ ? scaleLeft_ : 0.0;
}
double Surface::scaleTop() const {
    return userScale_ ? scaleTop_ : 0.0;
}
double Surface::scaleWidth() const {
    return userScale_ ? scaleWidth_ : width();
}
double Surface::scaleHeight() const {
    return userScale_ ? scaleHeight_ : height();
}

double Surface::toTwipsX(double x) const {
    const double sw = scaleWidth();
    // A zero scale width maps everything to 0 instead of dividing by zero. Example: a scale of
    // 0..10 over 1000 twips maps 5 to 500.
    return sw == 0 ? 0 : (x - scaleLeft()) / sw * width();
}
double Surface::toTwipsY(double y) const {
    const double sh = scaleHeight();
    return sh == 0 ? 0 : (y - scaleTop()) / sh * height();
}
double Surface::fromTwipsX(double twips) const {
    // A zero-sized surface maps every twips value to the scale origin.
    return width() == 0 ? scaleLeft() : scaleLeft() + twips / width() * scaleWidth();
}
double Surface::fromTwipsY(double twips) const {
    return height() == 0 ? scaleTop() : scaleTop() + twips / height() * scaleHeight();
}

void Surface::clear() {
    segments_.clear();
    texts_.clear();
    currentX_ = scaleLeft();
    currentY_ = scaleTop();
    contentChanged();
}

void Surface::line(double x1, double y1, double x2, double y2) {
    segments_.push_back({x1, y1, x2, y2, foreColor(), drawWidth_});
    currentX_ = x2;
    currentY_ = y2;
    contentChanged();
}

void Surface::print(const std::string& text) {
    texts_.push_back({currentX_, currentY_, text, foreColor(), font()});
    // One text line: the font's size in points, 20 twips each, with leading.
    const double lineTwips = font().size * 20.0 * 1.2;
    // The step is added in twips and converted back, so it works whatever the scale's direction; a
    // 10-point font steps 240 twips.
    currentY_ = fromTwipsY(toTwipsY(currentY_) + lineTwips);
    currentX_ = scaleLeft();
    contentChanged();
}

void Surface::contentChanged() {
    ++version_;
    notify(Change::Content);
}

}  // namespace korvan::form
