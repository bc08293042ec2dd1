#pragma once
#include <string>

namespace korvan::app {

// The velocity as lblwavespeed shows it: the shortest plain decimal form
// (160 as "160", 163.5 as "163.5"), never an exponent.
std::string velocityText(double velocity);

}  // namespace korvan::app
