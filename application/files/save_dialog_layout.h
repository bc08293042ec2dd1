#pragma once
// The design of frmSaveFile, the save dialog with its on-screen keyboard, as
// data: the form and one row per control, in build order.

#include <span>

#include "form/layout_table.h"

namespace korvan::app {

// frmSaveFile itself; its caption is set from the language when it loads.
const form::FormSpec& saveDialogForm();

// Its controls: Label1 and the automatic name `filename`, the operator's
// characters TxtInput and the extension txtBack, the buttons cmdCancle
// (clear), OKButton (save) and CancelButton (quit), and the keyboard frame
// Frame1 with cmdKey(0)..cmdKey(35): the digits 0..9, then A..Z.
std::span<const form::ControlSpec> saveDialogLayout();

inline constexpr int kSaveDialogKeys = 36;

}  // namespace korvan::app
