#pragma once
// The main screen frmMain: every control under its design name, built from the
// layout tables in their design state (before start-up). No behaviour lives
// here; handlers are wired by the composition root. The typed lookups
// (operator(), surface, line, timer, fileList) come from form::DesignedForm;
// the instrument logic uses ui(), the controls resolved once when built.

#include <memory>

#include "core/main_controls.h"
#include "form/designed_form.h"

namespace korvan::app {

class MainScreen : public form::DesignedForm {
  public:
    // "frmMain", its caption (the window title) is "KORVAN200".
    explicit MainScreen(form::EventLoop& loop);

    // The controls the instrument logic uses, resolved when the screen was built.
    MainControls& ui() { return *ui_; }
    const MainControls& ui() const { return *ui_; }

  private:
    std::unique_ptr<MainControls> ui_;
};

}  // namespace korvan::app
