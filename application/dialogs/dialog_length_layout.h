#pragma once
// The design of DialogLength, the on-screen keypad for the display range, as
// data: the form and one row per control, in build order.

#include <span>

#include "form/layout_table.h"

namespace korvan::app {

// DialogLength itself; its caption is set from the language when it loads.
const form::FormSpec& dialogLengthForm();

// Its controls: the keypad frame with cmdKey(0)..cmdKey(11), the entry
// TxtInput, the prompt Label2 and the valid range Label1, and the button frame
// with OKButton, CancelButton and Command1 (clear).
std::span<const form::ControlSpec> dialogLengthLayout();

}  // namespace korvan::app
