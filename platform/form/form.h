#pragma once
// A form: the top-level control that owns its controls and finds them by their
// design names ("cmdSelect(5)", "picmain").

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/control.h"
#include "form/event_slot.h"

namespace korvan::form {

class Form : public Control {
  public:
    explicit Form(std::string name);

    // Creates a control of type T owned by this form. T's constructor takes
    // (name, index, container, extra...).
    template <class T, class... Extra>
    T& add(const std::string& name, int index, Control& container, Extra&&... extra) {
        auto owned = std::make_unique<T>(name, index, &container, std::forward<Extra>(extra)...);
        T& ref = *owned;
        adopt(std::move(owned));
        return ref;
    }
    // A plain control of the given kind (button, label, frame, text box).
    Control& add(ControlKind kind, const std::string& name, int index, Control& container);

    // By qualified design name, case-insensitive; nullptr when there is none.
    Control* find(const std::string& qualifiedName) const;
    // By name and index; throws std::out_of_range for a name the form lacks,
    // which is a programming error in a layout table.
    Control& at(const std::string& name, int index = -1) const;
    template <class T>
    T& as(const std::string& name, int index = -1) const {
        return static_cast<T&>(at(name, index));
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    // The caption is the window title.
    const std::string& title() const { return caption(); }
    bool shown() const { return shown_; }
    void show();
    void hide();
    std::function<void(Form&, bool shown)> onShownChanged;

    // A request from outside to close the form's window (the window manager,
    // a close box). The window stays in any case: the program answers the
    // request itself, and ending the program is its own decision. Without a
    // handler the request is ignored.
    EventSlot<> onCloseRequest;
    void requestClose();

    int nextZOrder() { return ++zCounter_; }

  private:
    void adopt(std::unique_ptr<Control> control);

    std::vector<std::unique_ptr<Control>> controls_;
    std::map<std::string, Control*> byName_;
    bool shown_ = false;
    int zCounter_ = 0;
};

}  // namespace korvan::form
