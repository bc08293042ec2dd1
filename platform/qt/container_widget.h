#pragma once
// The widgets of controls that hold others: forms, frames and surfaces. They
// paint their back colour, a surface its display list, and the line objects
// they contain on top, below any child widget.

#include <QWidget>
#include <functional>
#include <vector>

#include "form/form.h"
#include "form/line_object.h"
#include "qt/bound_widget.h"

namespace korvan::qt {

class ContainerWidget : public BoundWidget<QWidget> {
  public:
    ContainerWidget(form::Control& control, const ViewContext& ctx, QWidget* parent);

    // A line object of this container: painted here, repainted when it changes.
    void addLine(form::LineObject& line);

  protected:
    void sync(form::Change change) override;
    void paintEvent(QPaintEvent* event) override;
    bool clicksOnRelease() const override { return true; }

  private:
    std::vector<const form::LineObject*> lines_;
};

// A form's top-level window. Its visibility follows the form's; it has no
// control box, and a close request from the window manager does not close it:
// it is passed to the form (Form::onCloseRequest), whose program decides.
class FormWindow : public ContainerWidget {
  public:
    struct Placement {
        bool main = false;
        bool fullScreen = false;
        bool centred = false;
        bool toolWindow = false;
        QString title;             // the main window's; empty and dialogs: the caption
        QWidget* owner = nullptr;  // a dialog is placed relative to the main window
        // Runs once, before the window is first shown.
        std::function<void()> beforeFirstShow;
    };
    FormWindow(form::Form& form, const ViewContext& ctx, Placement placement);

  protected:
    void sync(form::Change change) override;
    void placeWidget() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool titleFollowsCaption() const { return !placement_.main || placement_.title.isEmpty(); }

    Placement placement_;
};

}  // namespace korvan::qt
