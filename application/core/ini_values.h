#pragma once
// Reading values out of korvan.ini the way the instrument always has: through
// a profile-string read with a 255-byte buffer, and numbers taken from the
// start of the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/settings_file.h"

namespace korvan::app {

// The settings file's own section and its keys.
inline constexpr const char* SystemSection = "系统设置";
inline constexpr const char* KeyLanguage = "显示界面";
inline constexpr const char* KeyAutoPowerOff = "自动关机";
inline constexpr const char* KeyMouseCursor = "鼠标移动光标线";
inline constexpr const char* KeyCable5Coef = "输出电缆5米长度系数";
inline constexpr const char* KeyCable30Coef = "输出电缆30米长度系数";
inline constexpr const char* KeyCable50Coef = "输出电缆50米长度系数";
inline constexpr const char* KeyCableLength = "输出电缆长度";

// The most a value can hold: the profile read's buffer has room for 255
// characters with the terminator.
inline constexpr std::size_t IniValueMaxChars = 254;

// The value of the key, or the empty text when the file, section or key is
// missing. A longer value is cut to its first IniValueMaxChars characters.
std::string ReadIniValue(const services::SettingsFile& file, const std::string& section,
                         const std::string& key);

// The number at the start of the text: leading blanks are skipped and the
// longest numeric prefix counts (sign, digits, one decimal point, exponent);
// an empty or non-numeric text gives 0.
double leadingNumber(std::string_view text);

// Rounds to the nearest integer with halves to the even neighbour. Values that
// a 16-bit integer cannot hold give nullopt.
std::optional<std::int16_t> roundToInt16(double value);

}  // namespace korvan::app
