/*
 * Writes text, numbers, flags and string lists as JSON fragments for replies. escaped walks the
 * input with nextCodePoint, copying valid characters byte for byte and turning quotes,
 * backslashes, control characters and malformed bytes into escapes; quote and stringArray build on
 * it.
 */
#include "automation/json.h"

#include <charconv>
#include <cmath>

namespace korvan::automation::json {

// Requires pos < text.size(), since the lead byte is read unchecked. Example: bytes C3 A9 give cp
// = (0x03 << 6) | 0x29 = 0xE9, and pos moves on by 2.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    // A sequence cut short by the end of the text fails here, before any continuation byte past
    // the end is read.
    if (pos + extra >= text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values beyond Unicode are not characters.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += extra + 1;
    return cp;
}

std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto cp = nextCodePoint(text, pos);
        if (!cp) {
            out += "\\ufffd";
        } else if (*cp == '"') {
            out += "\\\"";
        } else if (*cp == '\\') {
            out += "\\\\";
        } else if (*cp == '\n') {
            out += "\\n";
        } else if (*cp == '\r') {
            out += "\\r";
        } else if (*cp == '\t') {
            out += "\\t";
        } else if (*cp < 0x20 || *cp == 0x7F) {
            out += "\\u00";
            out.push_back(hex[(*cp >> 4) & 0xF]);
            out.push_back(hex[*cp & 0xF]);
        } else {
            // Copies the original bytes from `start`, so multi-byte characters need no
            // re-encoding.
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

std::string quote(std::string_view text) {
    return '"' + escaped(text) + '"';
}

std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    // Whole values read as integers ("120", not "120.0").
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return number(static_cast<long long>(value));
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string number(long long value) {
    return std::to_string(value);
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

std::string stringArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A comma goes before every item but the first; no items give "[]".
        if (i != 0) out.push_back(',');
        out += quote(items[i]);
    }
    out.push_back(']');
    return out;
}

}  // namespace korvan::automation::json
