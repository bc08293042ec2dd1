/*
 * Resolves form names and dotted control paths against the registered forms, matching form names
 * regardless of ASCII case.
 */
#include "form/desktop.h"

#include <strings.h>

namespace korvan::form {

Form* Desktop::findForm(const std::string& name) const {
    for (Form* f : forms_) {
        if (strcasecmp(f->name().c_str(), name.c_str()) == 0) return f;
    }
    return nullptr;
}

Control* Desktop::findControl(const std::string& path) const {
    if (forms_.empty()) return nullptr;
    const auto dot = path.find('.');
    if (dot == std::string::npos) {
        if (Form* f = findForm(path)) return f;
        // A bare name that names no form falls back to the main form, which was registered first.
        return forms_.front()->find(path);
    }
    Form* f = findForm(path.substr(0, dot));
    return f == nullptr ? nullptr : f->find(path.substr(dot + 1));
}

}  // namespace korvan::form
