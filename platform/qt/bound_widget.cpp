/*
 * Helpers shared by the control widgets: restacking sibling widgets by the model's z-order,
 * mapping widget pixels to a control's own units, and turning Qt mouse buttons into the model's.
 */
#include "qt/bound_widget.h"

namespace korvan::qt {

void restackChildren(QWidget& parent) {
    std::vector<std::pair<int, QWidget*>> order;
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        auto* view = dynamic_cast<ControlView*>(child);
        // Skips plain objects, widgets with no control behind them, and top-level windows.
        if (widget == nullptr || view == nullptr || widget->isWindow()) continue;
        order.emplace_back(view->control().zOrder(), widget);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Raising in ascending order leaves the highest zOrder on top; the stable sort keeps the
    // children's order for ties.
    for (const auto& [z, widget] : order) widget->raise();
}

QPointF toControlUnits(const form::Control& control, const QWidget& widget, QPointF pixels,
                       const ViewContext& ctx) {
    if (control.kind() == form::ControlKind::Surface) {
        const auto& surface = static_cast<const form::Surface&>(control);
        // A widget of zero size divides by 1 instead of 0.
        const double w = widget.width() > 0 ? widget.width() : 1;
        const double h = widget.height() > 0 ? widget.height() : 1;
        // With scale left 0 and width 2000 on a 500-pixel widget, pixel 125 maps to 0 +
        // 125/500·2000 = 500.
        return {surface.scaleLeft() + pixels.x() / w * surface.scaleWidth(),
                surface.scaleTop() + pixels.y() / h * surface.scaleHeight()};
    }
    return pixels / ctx.pixelsPerTwip();
}

form::MouseButton designButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return form::MouseButton::Left;
        case Qt::RightButton:
            return form::MouseButton::Right;
        default:
            return form::MouseButton::None;
    }
}

form::MouseButton designButtons(Qt::MouseButtons buttons) {
    // Left wins when both buttons are held.
    if (buttons & Qt::LeftButton) return form::MouseButton::Left;
    if (buttons & Qt::RightButton) return form::MouseButton::Right;
    return form::MouseButton::None;
}

}  // namespace korvan::qt
