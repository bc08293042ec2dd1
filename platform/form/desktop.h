#pragma once
// What the operator sees as a whole: the forms of the program, its message
// boxes and the event loop they run on. The view draws it, the automation
// socket drives it, and the application creates its forms on it.

#include <functional>
#include <string>
#include <vector>

#include "form/event_loop.h"
#include "form/form.h"
#include "form/message_boxes.h"

namespace korvan::form {

class Desktop {
  public:
    explicit Desktop(EventLoop& loop) : loop_(loop), boxes_(loop) {}

    EventLoop& loop() { return loop_; }
    MessageBoxes& messageBoxes() { return boxes_; }

    // Forms are owned by the application; the desktop only knows them, in the
    // order they were registered (the main form first).
    void registerForm(Form& form) {
        forms_.push_back(&form);
        if (onFormRegistered) onFormRegistered(form);
    }
    // For the view: a form registered after the view was made.
    std::function<void(Form&)> onFormRegistered;
    const std::vector<Form*>& forms() const { return forms_; }
    Form* findForm(const std::string& name) const;
    // "DialogLength.cmdKey(3)" on that form; a bare name on the first form.
    Control* findControl(const std::string& path) const;

  private:
    EventLoop& loop_;
    MessageBoxes boxes_;
    std::vector<Form*> forms_;
};

}  // namespace korvan::form
