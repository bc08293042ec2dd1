/*
 * Formats in fixed notation with the fewest digits that read back exactly; any conversion error
 * gives an empty string.
 */
#include "core/velocity_text.h"

#include <array>
#include <charconv>

namespace korvan::app {

std::string velocityText(double velocity) {
    std::array<char, 512> text{};
    const auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), velocity, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text.data(), end) : std::string();
}

}  // namespace korvan::app
