#pragma once
// The control properties a client may read with `get NAME.PROP`, as JSON.

#include <optional>
#include <string>
#include <string_view>

#include "form/control.h"

namespace korvan::automation {

enum class PropertyError { None, UnknownProperty, NotApplicable };

struct PropertyValue {
    std::string json;
    PropertyError error = PropertyError::None;
};

// `property` is matched case-insensitively ("BackColor" reads as "backcolor").
PropertyValue readProperty(const form::Control& control, std::string_view property);

}  // namespace korvan::automation
