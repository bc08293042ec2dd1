#pragma once
// The design of VelocitySet, the list of common cables and their propagation
// velocities, as data: the form and one row per control, in build order.

#include <span>

#include "form/layout_table.h"

namespace korvan::app {

// VelocitySet itself, borderless; its caption is set from the language when
// it loads.
const form::FormSpec& velocitySetForm();

// Its controls: the frame VelocityFrame with the lines Velocity(0)..(9) (0
// and 5 lie at the frame's right edge, out of sight), the heading
// Velocity(10), OKButton and CancelButton.
std::span<const form::ControlSpec> velocitySetLayout();

// Velocity(1) is marked at design time; the others have the frame's colour.
inline constexpr form::Color kVelocityLineColor = form::colors::Cream;
inline constexpr form::Color kVelocityMarkColor = form::colors::Red;
inline constexpr form::Color kVelocitySetBackColor = form::colors::Lavender;

// Where the form opens, in twips from the screen's top-left corner.
inline constexpr int kVelocitySetLeft = 2715;
inline constexpr int kVelocitySetTop = 3315;

}  // namespace korvan::app
