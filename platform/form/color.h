#pragma once
#include <cstdint>
#include <string>

namespace korvan::form {

// A colour as the design gives it: 0xRRGGBB.
struct Color {
    std::uint32_t rgb = 0;

    constexpr std::uint8_t red() const { return (rgb >> 16) & 0xFF; }
    constexpr std::uint8_t green() const { return (rgb >> 8) & 0xFF; }
    constexpr std::uint8_t blue() const { return rgb & 0xFF; }
    friend constexpr bool operator==(Color, Color) = default;

    // "RRGGBB", upper case, as the automation socket reports colours.
    std::string hex() const;
};

namespace colors {
inline constexpr Color Black{0x000000};
inline constexpr Color White{0xFFFFFF};
inline constexpr Color Red{0xFF0000};
inline constexpr Color Green{0x00FF00};
inline constexpr Color Blue{0x0000FF};
inline constexpr Color Yellow{0xFFFF00};
// The rest of the instrument's palette, named once so that every screen and
// subsystem paints the same shade.
inline constexpr Color DarkGreen{0x008000};
inline constexpr Color Teal{0x008080};
inline constexpr Color Cream{0xC0FFFF};      // status bars, unlit gauge and gain boxes
inline constexpr Color Peach{0xFFE0C0};      // trace area
inline constexpr Color Apricot{0xFFC080};    // zoom window and preview strip
inline constexpr Color Orange{0xFF8000};     // status line and confirm panel
inline constexpr Color DarkGrey{0x404040};   // grid
inline constexpr Color LightGrey{0xC0C0C0};  // grid edges
inline constexpr Color LightBlue{0xC0C0FF};
inline constexpr Color LightYellow{0xFFFFC0};
inline constexpr Color Lavender{0x8080FF};  // dialogs
// The system's window background, used by surfaces that keep the default.
inline constexpr Color Window{0xFFFFFF};
// The system's button face.
inline constexpr Color ButtonFace{0xF0F0F0};
}  // namespace colors

}  // namespace korvan::form
