/*
 * Builds and keeps the Qt side of a desktop: a FormWindow per form, a widget per control and a
 * QMessageBox per open message record. The constructor picks the pixel scale once, installs hooks
 * in the desktop and its message boxes, then replays the forms and boxes that already exist; later
 * ones arrive through the hooks. widgets_ holds QPointers, which turn null when Qt deletes a
 * widget, and the hooks reach the view only through a weak pointer to self_.
 */
#include "qt/forms_view.h"

#include <QGuiApplication>
#include <QScreen>

#include "qt/control_widgets.h"

namespace korvan::qt {

namespace {

// Without a screen the size falls back to 800 by 600; a full-screen view measures the whole
// screen, any other only the area left free by panels and task bars.
QSizeF screenSize(bool fullScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {800, 600};
    return fullScreen ? screen->geometry().size() : screen->availableGeometry().size();
}

}  // namespace

FormsView::FormsView(form::Desktop& desktop, const ViewOptions& options)
    : desktop_(desktop), options_(options), self_(std::make_shared<FormsView*>(this)) {
    // The first registered form sets the design size only when both its sides are positive;
    // otherwise the design constants stand.
    QSizeF design(DesignWidthTwips, DesignHeightTwips);
    if (!desktop.forms().empty() && desktop.forms().front()->width() > 0 &&
        desktop.forms().front()->height() > 0) {
        design = QSizeF(desktop.forms().front()->width(), desktop.forms().front()->height());
    }
    ctx_ = std::make_unique<ViewContext>(
        choosePixelsPerTwip(design, screenSize(options.fullScreen), options.fullScreen),
        desktop.loop());

    // Each hook captures only a weak copy of self_: once the destructor resets it, lock() fails
    // and the call is dropped.
    std::weak_ptr<FormsView*> weak = self_;
    desktop.onFormRegistered = [weak](form::Form& form) {
        if (auto view = weak.lock()) (*view)->addForm(form);
    };
    auto& boxes = desktop.messageBoxes();
    boxes.onShown = [weak](const form::MessageRecord& record) {
        if (auto view = weak.lock()) (*view)->showMessage(record);
    };
    boxes.onClosed = [weak](int id) {
        if (auto view = weak.lock()) (*view)->closeMessage(id);
    };
    // Forms and boxes that existed before the view get their widgets here, after the hooks are in
    // place.
    for (form::Form* form : desktop.forms()) addForm(*form);
    for (const auto& record : boxes.open()) showMessage(record);
}

FormsView::~FormsView() {
    // The model may be gone already: touch nothing of it here.
    self_.reset();
    // A box that closed itself through WA_DeleteOnClose has a null pointer here, and deleting null
    // does nothing.
    for (auto& [id, box] : boxes_) delete box.data();
}

QWidget* FormsView::widgetOf(const form::Control& control) const {
    const auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QMessageBox* FormsView::messageBoxOf(int id) const {
    const auto it = boxes_.find(id);
    return it == boxes_.end() ? nullptr : it->second.data();
}

void FormsView::addForm(form::Form& form) {
    if (widgets_.count(&form) != 0) return;
    FormWindow::Placement placement;
    // Only the first form added becomes the main window, with no owner; each later one gets the
    // main window as its owner.
    placement.main = !main_;
    placement.fullScreen = options_.fullScreen;
    placement.title = QString::fromStdString(options_.windowTitle);
    placement.centred = options_.centred && placement.main;
    placement.toolWindow = options_.toolWindow && placement.main;
    placement.owner = main_.get();
    // The controls are built when the form is first shown: a form may be
    // registered before its layout table has created them.
    placement.beforeFirstShow = [this, &form] { buildControls(form); };
    auto window = std::make_unique<FormWindow>(form, *ctx_, std::move(placement));
    widgets_[&form] = window.get();
    FormWindow* raw = window.get();
    if (!main_) {
        main_ = std::move(window);
    } else {
        window.release();  // owned by the main window, its Qt parent
    }
    // The window takes the form's current state now; its controls wait for beforeFirstShow.
    raw->syncAll();
}

void FormsView::buildControls(form::Form& form) {
    // The form's own window is the first container; frames and surfaces join as they are built,
    // and all are restacked at the end, once every child exists.
    std::vector<ContainerWidget*> containers{static_cast<ContainerWidget*>(widgetOf(form))};
    for (const auto& owned : form.controls()) {
        form::Control& control = *owned;
        // A control whose container has no widget yet is skipped, so a container must come before
        // its contents in controls(); skipping a container skips what it holds too.
        QWidget* parent = control.container() != nullptr ? widgetOf(*control.container()) : nullptr;
        if (parent == nullptr) continue;
        QWidget* widget = nullptr;
        switch (control.kind()) {
            case form::ControlKind::Button:
                widget = new ButtonWidget(control, *ctx_, parent);
                break;
            case form::ControlKind::Label:
                widget = new LabelWidget(control, *ctx_, parent);
                break;
            case form::ControlKind::TextBox:
                widget = new TextBoxWidget(control, *ctx_, parent);
                break;
            case form::ControlKind::FileList:
                widget = new FileListWidget(static_cast<form::FileList&>(control), *ctx_, parent);
                break;
            case form::ControlKind::Frame:
            case form::ControlKind::Surface: {
                auto* container = new ContainerWidget(control, *ctx_, parent);
                containers.push_back(container);
                widget = container;
                break;
            }
            // A line gets no widget and no entry in widgets_: its container paints it.
            case form::ControlKind::Line:
                if (auto* container = dynamic_cast<ContainerWidget*>(parent)) {
                    container->addLine(static_cast<form::LineObject&>(control));
                }
                break;
            case form::ControlKind::Form:
            case form::ControlKind::Timer:
                break;
        }
        if (widget == nullptr) continue;
        widgets_[&control] = widget;
        dynamic_cast<ControlView*>(widget)->syncAll();
    }
    for (ContainerWidget* container : containers) restackChildren(*container);
}

void FormsView::showMessage(const form::MessageRecord& record) {
    const QString title = record.title.empty() ? QString::fromStdString(options_.windowTitle)
                                               : QString::fromStdString(record.title);
    // The main window is the dialog's Qt parent; with no main window yet it has none.
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, QString::fromStdString(record.text),
                                QMessageBox::Ok, main_.get());
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the operator's fingers, but shown without a loop of its own:
    // the caller waits in the model, where events keep running.
    box->setWindowModality(Qt::ApplicationModal);
    box->setFont(ctx_->font({"宋体", 10.5, false}));
    const int id = record.id;
    auto& boxes = desktop_.messageBoxes();
    // The connection lives as long as the box; closing it by hand or through closeMessage's done()
    // reports the id to the model, unless the view is already gone.
    QObject::connect(box, &QMessageBox::finished, box,
                     [&boxes, id, weak = std::weak_ptr<FormsView*>(self_)] {
                         if (weak.expired()) return;
                         boxes.acknowledge(id);
                     });
    boxes_[id] = box;
    box->show();
}

void FormsView::closeMessage(int id) {
    const auto it = boxes_.find(id);
    if (it == boxes_.end()) return;
    // Copied before erase destroys the map entry; done() closes the box, which then deletes
    // itself.
    QPointer<QMessageBox> box = it->second;
    boxes_.erase(it);
    // Answered elsewhere (the automation socket): the dialog goes too.
    if (box && box->isVisible()) box->done(QMessageBox::Ok);
}

}  // namespace korvan::qt
