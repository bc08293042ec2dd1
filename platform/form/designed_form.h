#pragma once
// A form built from its layout table, owning its controls, with typed lookups
// by design name. The main screen and every dialog are one of these; the
// lookups fail loudly, so a misspelt name shows at the first use in any test.

#include <memory>
#include <span>
#include <string>

#include "form/event_loop.h"
#include "form/file_list.h"
#include "form/form.h"
#include "form/layout_table.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"

namespace korvan::form {

class DesignedForm {
  public:
    DesignedForm(const FormSpec& design, std::span<const ControlSpec> rows, EventLoop& loop);
    virtual ~DesignedForm();
    DesignedForm(const DesignedForm&) = delete;
    DesignedForm& operator=(const DesignedForm&) = delete;

    Form& form() { return *form_; }
    const Form& form() const { return *form_; }

    // By design name and array index (-1 for a plain control); throws
    // std::out_of_range for a name the form lacks, and std::bad_cast when the
    // control is not of the asked kind.
    Control& operator()(const std::string& name, int index = -1);
    const Control& operator()(const std::string& name, int index = -1) const;
    Surface& surface(const std::string& name, int index = -1);
    LineObject& line(const std::string& name, int index = -1);
    Timer& timer(const std::string& name);
    FileList& fileList(const std::string& name);

    // Places the form centred over `other`, as dialogs open over the main form.
    void centreOver(const Form& other);

  private:
    // Owned apart from this object, so that the form's address stays put for
    // the view and the desktop whatever happens to its owner.
    std::unique_ptr<Form> form_;
};

}  // namespace korvan::form
