/*
 * Keeps a line's end points in twips. Reads and writes go through the container's scale when the
 * container is a surface, and pass the values through unchanged otherwise. Storing twips keeps the
 * line in its physical place when the surface's scale changes. Setters notify only on an actual
 * change: Geometry for end points, Layout for style, width and draw mode.
 */
#include "form/line_object.h"

#include "form/surface.h"

namespace korvan::form {

namespace {
// The kind is checked before the downcast; a null container or one that is not a surface gives
// null.
const Surface* surfaceOf(const Control* c) {
    return c != nullptr && c->kind() == ControlKind::Surface ? static_cast<const Surface*>(c)
                                                             : nullptr;
}
}  // namespace

LineObject::LineObject(std::string name, int index, Control* container)
    : Control(ControlKind::Line, std::move(name), index, container) {}

double LineObject::toTwipsX(double v) const {
    const Surface* s = surfaceOf(container());
    return s != nullptr ? s->toTwipsX(v) : v;
}
double LineObject::toTwipsY(double v) const {
    const Surface* s = surfaceOf(container());
    return s != nullptr ? s->toTwipsY(v) : v;
}
double LineObject::fromTwipsX(double v) const {
    const Surface* s = surfaceOf(container());
    return s != nullptr ? s->fromTwipsX(v) : v;
}
double LineObject::fromTwipsY(double v) const {
    const Surface* s = surfaceOf(container());
    return s != nullptr ? s->fromTwipsY(v) : v;
}

double LineObject::x1() const {
    return fromTwipsX(x1_);
}
double LineObject::y1() const {
    return fromTwipsY(y1_);
}
double LineObject::x2() const {
    return fromTwipsX(x2_);
}
double LineObject::y2() const {
    return fromTwipsY(y2_);
}

void LineObject::setX1(double v) {
    // Each single-coordinate setter converts only its own value and passes the other three twips
    // through as they are.
    setPointsTwips(toTwipsX(v), y1_, x2_, y2_);
}
void LineObject::setY1(double v) {
    setPointsTwips(x1_, toTwipsY(v), x2_, y2_);
}
void LineObject::setX2(double v) {
    setPointsTwips(x1_, y1_, toTwipsX(v), y2_);
}
void LineObject::setY2(double v) {
    setPointsTwips(x1_, y1_, x2_, toTwipsY(v));
}

void LineObject::setPoints(double x1, double y1, double x2, double y2) {
    setPointsTwips(toTwipsX(x1), toTwipsY(y1), toTwipsX(x2), toTwipsY(y2));
}

void LineObject::setPointsTwips(double x1, double y1, double x2, double y2) {
    // Exact comparison, so setting the same points again raises no notification.
    if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    notify(Change::Geometry);
}

void LineObject::setBorderStyle(LineStyle s) {
    if (s == style_) return;
    style_ = s;
    notify(Change::Layout);
}

void LineObject::setBorderWidth(int w) {
    if (w == width_) return;
    width_ = w;
    notify(Change::Layout);
}

void LineObject::setDrawMode(DrawMode m) {
    if (m == mode_) return;
    mode_ = m;
    notify(Change::Layout);
}

}  // namespace korvan::form
