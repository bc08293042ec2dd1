#pragma once
// The view of a desktop: a top-level window per form (the first registered is
// the main window), a widget per control, built when the form is first shown,
// and a real dialog per open message box.

#include <QMessageBox>
#include <QPointer>
#include <map>
#include <memory>

#include "form/desktop.h"
#include "qt/container_widget.h"
#include "qt/view_context.h"
#include "qt/view_options.h"

namespace korvan::qt {

class FormsView {
  public:
    // The factor is chosen once, from the main form's size (the design size
    // when the form has none yet) and the primary screen.
    FormsView(form::Desktop& desktop, const ViewOptions& options);
    ~FormsView();
    FormsView(const FormsView&) = delete;
    FormsView& operator=(const FormsView&) = delete;

    const ViewContext& context() const { return *ctx_; }
    // The widget of a control (a form's window for a form); nullptr for a
    // control without one (timers, lines) or not built yet.
    QWidget* widgetOf(const form::Control& control) const;
    QMessageBox* messageBoxOf(int id) const;

  private:
    void addForm(form::Form& form);
    void buildControls(form::Form& form);
    void showMessage(const form::MessageRecord& record);
    void closeMessage(int id);

    form::Desktop& desktop_;
    ViewOptions options_;
    std::unique_ptr<ViewContext> ctx_;
    // Owns the dialogs' windows too: they are its children.
    std::unique_ptr<FormWindow> main_;
    std::map<const form::Control*, QPointer<QWidget>> widgets_;
    std::map<int, QPointer<QMessageBox>> boxes_;
    // Hooks left in the model outlive the view; they check this first.
    std::shared_ptr<FormsView*> self_;
};

}  // namespace korvan::qt
