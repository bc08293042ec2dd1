#include "qt/container_widget.h"

#include <qdrawutil.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "qt/control_widgets.h"
#include "qt/surface_painter.h"

namespace korvan::qt {

ContainerWidget::ContainerWidget(form::Control& control, const ViewContext& ctx, QWidget* parent)
    : BoundWidget(control, ctx, parent) {
    if (control.kind() == form::ControlKind::Surface) {
        // Pointer moves without a button and arrow keys reach the trace area.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ContainerWidget::addLine(form::LineObject& line) {
    lines_.push_back(&line);
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const form::LineObject* a, const form::LineObject* b) {
                         return a->zOrder() < b->zOrder();
                     });
    QPointer<QWidget> alive(this);
    line.addObserver([alive, this](form::Control&, form::Change change) {
        if (!alive) return;
        if (change == form::Change::ZOrder) {
            std::stable_sort(lines_.begin(), lines_.end(),
                             [](const form::LineObject* a, const form::LineObject* b) {
                                 return a->zOrder() < b->zOrder();
                             });
        }
        update();
    });
}

void ContainerWidget::sync(form::Change change) {
    BoundWidget::sync(change);
    switch (change) {
        case form::Change::Colors:
        case form::Change::Content:
        case form::Change::Layout:
            update();
            break;
        default:
            break;
    }
}

void ContainerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(control_.backColor()));
    if (control_.kind() == form::ControlKind::Surface) {
        paintDisplayList(painter, static_cast<const form::Surface&>(control_), size(), ctx_);
    }
    paintLineObjects(painter, lines_, ctx_);
    if (control_.border()) qDrawShadePanel(&painter, rect(), palette(), true, 2);
}

// ---- form window

FormWindow::FormWindow(form::Form& form, const ViewContext& ctx, Placement placement)
    : ContainerWidget(form, ctx, placement.main ? nullptr : placement.owner),
      placement_(std::move(placement)) {
    const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const Qt::WindowFlags type = placement_.toolWindow ? Qt::Tool
                                 : placement_.main     ? Qt::Window
                                                       : Qt::Dialog;
    setWindowFlags(type | frame);
    setWindowTitle(titleFollowsCaption() ? QString::fromStdString(form.caption())
                                         : placement_.title);
    // The main window exists on the desktop, titled, from the start, shown or
    // not, as a form's window does from its load: korvanlook looks for
    // "KORVAN200" to hand the serial port over while start-up still waits to
    // open it.
    if (placement_.main) winId();
}

void FormWindow::sync(form::Change change) {
    switch (change) {
        case form::Change::Visible:
            if (control_.visible() && placement_.beforeFirstShow) {
                const auto build = std::move(placement_.beforeFirstShow);
                placement_.beforeFirstShow = nullptr;
                build();
            }
            if (!control_.visible()) {
                hide();
            } else if (placement_.main && placement_.fullScreen) {
                showFullScreen();
            } else {
                placeWidget();
                show();
                if (!placement_.main) {
                    raise();
                    activateWindow();
                }
            }
            return;
        case form::Change::Text:
            if (titleFollowsCaption()) setWindowTitle(QString::fromStdString(control_.caption()));
            return;
        case form::Change::Enabled:
            setEnabled(control_.enabled());
            return;
        case form::Change::Geometry:
            placeWidget();
            return;
        case form::Change::ZOrder:
            // A form brought to the front: a dialog that is up comes above
            // the other windows and takes the keys.
            if (!placement_.main && isVisible()) {
                raise();
                activateWindow();
            }
            return;
        default:
            ContainerWidget::sync(change);
    }
}

void FormWindow::placeWidget() {
    const QRect design = ctx_.rect(control_);
    if (placement_.main) {
        // Full screen covers the screen whatever the size; a window has the
        // form's size (the design size while it has none) and keeps it.
        if (placement_.fullScreen) return;
        setFixedSize(design.isEmpty() ? QSize(ctx_.px(DesignWidthTwips), ctx_.px(DesignHeightTwips))
                                      : design.size());
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && placement_.centred)
            move(screen->availableGeometry().center() - rect().center());
        return;
    }
    setFixedSize(design.size());
    // A dialog's place is taken from the main window's client area, kept on screen.
    QPoint at = design.topLeft();
    if (placement_.owner != nullptr) at += placement_.owner->mapToGlobal(QPoint(0, 0));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - design.width())));
        at.setY(
            std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - design.height())));
    }
    move(at);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Forms are shown and hidden by the program only. A close request from
    // outside reaches the form as input, between events; the form's own
    // handler decides whether the program ends.
    event->ignore();
    auto& form = static_cast<form::Form&>(control_);
    if (form.onCloseRequest) ctx_.post([&form] { form.requestClose(); });
}

}  // namespace korvan::qt
