#pragma once
// The part every control's widget shares: it follows the control's common
// properties through the model's change notifications, and turns real input
// into the model's events, queued on the loop like all operator input.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "form/surface.h"
#include "qt/key_codes.h"
#include "qt/view_context.h"

namespace korvan::qt {

// Lets a container find the control behind any of its child widgets.
class ControlView {
  public:
    virtual ~ControlView() = default;
    virtual form::Control& control() const = 0;
    // Brings the widget up to date with every property of the control.
    virtual void syncAll() = 0;
};

// Orders the child widgets of `parent` by their controls' front order.
void restackChildren(QWidget& parent);

// A position on a widget in the control's own units: its user scale for a
// surface, twips otherwise.
QPointF toControlUnits(const form::Control& control, const QWidget& widget, QPointF pixels,
                       const ViewContext& ctx);

form::MouseButton designButton(Qt::MouseButton button);
form::MouseButton designButtons(Qt::MouseButtons buttons);

template <class Base>
class BoundWidget : public Base, public ControlView {
  public:
    BoundWidget(form::Control& control, const ViewContext& ctx, QWidget* parent)
        : Base(parent), control_(control), ctx_(ctx) {
        // The view may end before the model: a widget that is gone is not told.
        QPointer<QWidget> alive(this);
        control_.addObserver([alive, self = this](form::Control&, form::Change change) {
            if (alive) self->sync(change);
        });
    }

    form::Control& control() const override { return control_; }

    void syncAll() override {
        using form::Change;
        for (Change c :
             {Change::Colors, Change::Font, Change::Text, Change::ToolTip, Change::Layout,
              Change::Content, Change::List, Change::Enabled, Change::Geometry, Change::Visible}) {
            sync(c);
        }
    }

  protected:
    virtual void sync(form::Change change) {
        switch (change) {
            case form::Change::Geometry:
                placeWidget();
                break;
            case form::Change::Visible:
                this->setVisible(control_.visible());
                break;
            case form::Change::Enabled:
                this->setEnabled(control_.enabled());
                break;
            case form::Change::ToolTip:
                this->setToolTip(QString::fromStdString(control_.toolTip()));
                break;
            case form::Change::ZOrder:
                if (this->parentWidget() != nullptr && !this->isWindow())
                    restackChildren(*this->parentWidget());
                break;
            case form::Change::Layout:
                switch (control_.mousePointer()) {
                    case form::MousePointer::Hand:
                        this->setCursor(Qt::PointingHandCursor);
                        break;
                    case form::MousePointer::SizeNS:
                        this->setCursor(Qt::SizeVerCursor);
                        break;
                    case form::MousePointer::SizeWE:
                        this->setCursor(Qt::SizeHorCursor);
                        break;
                    case form::MousePointer::Default:
                        this->unsetCursor();
                        break;
                }
                break;
            default:
                break;
        }
    }
    virtual void placeWidget() { this->setGeometry(ctx_.rect(control_)); }
    // Labels, frames and surfaces raise their click on release; buttons and
    // lists have clicks of their own.
    virtual bool clicksOnRelease() const { return false; }
    // What a key press does beyond raising the key-down event.
    virtual void keyInput(QKeyEvent* event) { Base::keyPressEvent(event); }

    void mousePressEvent(QMouseEvent* event) override {
        postMouse(&form::Control::mouseDown, designButton(event->button()), event->position());
        Base::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        postMouse(&form::Control::mouseMove, designButtons(event->buttons()), event->position());
        Base::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        postMouse(&form::Control::mouseUp, designButton(event->button()), event->position());
        if (clicksOnRelease() && event->button() == Qt::LeftButton &&
            this->rect().contains(event->position().toPoint())) {
            ctx_.post([&c = control_] { c.click(); });
        }
        Base::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        ctx_.post([&c = control_] { c.doubleClick(); });
        Base::mouseDoubleClickEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (const int code = designKeyCode(*event))
            ctx_.post([&c = control_, code] { c.keyDown(code); });
        keyInput(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        const int code = designKeyCode(*event);
        if (code != 0 && !event->isAutoRepeat())
            ctx_.post([&c = control_, code] { c.keyUp(code); });
        Base::keyReleaseEvent(event);
    }

    form::Control& control_;
    const ViewContext& ctx_;

  private:
    using MouseEvent = void (form::Control::*)(form::MouseButton, double, double);
    void postMouse(MouseEvent what, form::MouseButton button, QPointF position) {
        const QPointF at = toControlUnits(control_, *this, position, ctx_);
        ctx_.post([&c = control_, what, button, at] { (c.*what)(button, at.x(), at.y()); });
    }
};

}  // namespace korvan::qt
