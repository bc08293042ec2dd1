#pragma once
// Numbers read off a label the way the instrument reads them: the number the
// caption starts with, so "200ns" is 200, "1us" is 1 and a caption without one 0.

#include <string_view>

namespace korvan::app {

double captionNumber(std::string_view caption);

// A pulse-width caption as nanoseconds: its number with its unit, so "200ns"
// is 200 and "1us" is 1000. A number without a unit is taken as nanoseconds.
double captionNanoseconds(std::string_view caption);

}  // namespace korvan::app
