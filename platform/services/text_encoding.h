#pragma once
// Byte-level text helpers for files that may come from the old instrument:
// UTF-8 validation, GBK <-> UTF-8 conversion and the ASCII-only case folding
// that profile files use for their names.

#include <optional>
#include <string>
#include <string_view>

namespace korvan::services {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isValidUtf8(std::string_view bytes);

// GBK bytes to UTF-8. Never fails: a byte that does not start a valid GBK
// character becomes U+FFFD, so a damaged line still reads as text.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK; nullopt when the text is not valid UTF-8 or holds a
// character that GBK cannot represent.
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// Equal under ASCII case folding; bytes from 0x80 up compare as they are,
// so Chinese names must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Without leading and trailing blanks and tabs.
std::string_view trimBlanks(std::string_view text);

// The first `count` characters of UTF-8 text (whole characters only).
std::string_view firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace korvan::services
