#pragma once
// Byte-level text helpers for files that may come from the old instrument:
// UTF-8 validation, conversion between UTF-8 and the encodings such files come
// in (GBK, UTF-16 of either byte order) and the ASCII-only case folding that
// profile files use for their names.

#include <optional>
#include <string>
#include <string_view>

namespace korvan::services {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// The encodings a text file from the instrument or its Windows-era peers may
// be in. UTF-16 here means the bytes after the byte-order mark.
enum class TextEncoding { Utf8, Gbk, Utf16Le, Utf16Be };

bool isValidUtf8(std::string_view bytes);

// Bytes in `encoding` to UTF-8. Never fails: a byte (a code unit in UTF-16)
// that does not start a valid character becomes U+FFFD, so a damaged line
// still reads as text.
std::string toUtf8(std::string_view bytes, TextEncoding encoding);

// UTF-8 to `encoding`; nullopt when the text is not valid UTF-8 or holds a
// character that the encoding cannot represent.
std::optional<std::string> fromUtf8(std::string_view utf8, TextEncoding encoding);

// fromUtf8(utf8, TextEncoding::Gbk).
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// ASCII case folding: only A-Z and a-z change; bytes from 0x80 up stay as they
// are, so Chinese names must match exactly, whatever the C locale says.
char lowerAscii(char c);
std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Without leading and trailing blanks and tabs.
std::string_view trimBlanks(std::string_view text);

// The characters a Windows profile service trims around names and values:
// tab, LF, VT, FF, CR, space, and the DOS end-of-file mark ^Z.
inline constexpr std::string_view kProfileBlanks = "\t\n\v\f\r \x1A";

// Without leading and trailing profile blanks.
std::string_view trimProfileBlanks(std::string_view text);

// The first `count` characters of UTF-8 text (whole characters only).
std::string_view firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace korvan::services
