#pragma once
// The design of frmMain as data: one row per control, in build order. Build
// order is front order (later rows lie in front of earlier siblings), and a
// container always comes before its children.

#include <span>

#include "form/layout_table.h"

namespace korvan::app {

// The table types are the form model's; the layout reads them unqualified.
using form::ControlSpec;
using form::LineEnds;

// The design of frmMain's controls (the form itself excluded).
std::span<const ControlSpec> mainScreenLayout();

// frmMain itself.
inline constexpr const char* kMainFormName = "frmMain";
inline constexpr const char* kMainFormTitle = "KORVAN200";
inline constexpr int kMainFormWidth = 13590;
inline constexpr int kMainFormHeight = 9255;
inline constexpr form::Color kMainFormBack = form::colors::Black;

}  // namespace korvan::app
