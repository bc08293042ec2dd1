#pragma once
// Numbers as the wave files write and read them.
//
// Written: at most 15 significant digits, no trailing zeros, no separator for
// whole values, and no zero before the separator (.5, -.25). Magnitudes from
// 1E+15 on and below 1E-04 take the exponent form (1E-05, 1.5E+20), which is
// also the only way to write them within 15 digits.
// Read: the same, plus a leading zero, a leading plus sign, an exponent with
// E or e, and blanks around the number. Nothing else: no inf, nan or hex.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::wavefile {

void appendReal(std::string& out, double value);
std::string realText(double value);

std::optional<double> parseReal(std::string_view text);

// A real read into an integer field: the nearest integer, halves to the even
// neighbour; nothing when it does not fit the field.
std::optional<std::int16_t> roundToInt16(double value);
std::optional<std::int32_t> roundToInt32(double value);

}  // namespace korvan::wavefile
