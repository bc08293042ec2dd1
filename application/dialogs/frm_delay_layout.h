#pragma once
// The design of frmDelay, the on-screen keypad for the trigger delay, as data:
// the form and one row per control, in build order.

#include <span>

#include "form/layout_table.h"

namespace korvan::app {

// frmDelay itself; it has no title.
const form::FormSpec& frmDelayForm();

// Its controls: the keypad frame with cmdKey(0)..cmdKey(11), the entry
// TxtInput, the prompt Label2 and the valid range Label1, and the button frame
// with OKButton, CancelButton and Command1 (clear).
std::span<const form::ControlSpec> frmDelayLayout();

}  // namespace korvan::app
