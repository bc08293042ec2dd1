#pragma once
// JSON string literals for texts a file brings: the wave files' own texts may
// hold any bytes (the instrument writes Chinese text in the system's code
// page), so bytes that are not UTF-8 become U+FFFD and the output stays JSON.

#include <string>
#include <string_view>

namespace korvan::wavetool {

std::string jsonString(std::string_view text);

// A finite number in the shortest form that reads back the same; null otherwise.
std::string jsonNumber(double v);

}  // namespace korvan::wavetool
