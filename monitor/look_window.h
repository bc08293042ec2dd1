#pragma once
// The window korvanLook: one status line, and beyond the window's edges (so
// nobody sees them) the close button and the log text box, as the design
// placed them. The timer's tag holds the low-battery count-down.

#include "form/event_loop.h"
#include "form/form.h"
#include "form/timer.h"

namespace korvan::look {

class LookWindow {
  public:
    explicit LookWindow(form::EventLoop& loop);
    LookWindow(const LookWindow&) = delete;
    LookWindow& operator=(const LookWindow&) = delete;

    form::Form& form() { return form_; }
    const form::Form& form() const { return form_; }

  private:
    // First, so that it exists before the controls below are made on it.
    form::Form form_;

  public:
    form::Control& lblTimer;
    form::Control& Command1;
    form::Control& Text1;
    form::Timer& Timer1;
};

}  // namespace korvan::look
