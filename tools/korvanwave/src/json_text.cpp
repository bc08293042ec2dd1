/*
 * Builds JSON text for values read from wave files. jsonString escapes quotes, backslashes and
 * control bytes, passes well-formed UTF-8 through unchanged, and replaces each byte that starts no
 * well-formed sequence with a U+FFFD escape. jsonNumber uses the fewest significant digits, from
 * 15 to 17, that read back as the same double.
 */
#include "json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvan::wavetool {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 if there is none.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    // The second byte's bounds narrow after E0 and F0 to exclude overlong forms, after ED to
    // exclude surrogates, and after F4 to stay at or below U+10FFFF. Lead bytes C0, C1 and F5 or
    // above are refused outright. For example, ED A0 80 gives 0.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as malformed.
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8Length(text, i);
            // Each bad byte gets its own replacement. Advancing by only one byte lets the next
            // byte be tried as a fresh start.
            if (n == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buffer[64];
    // 0.1 reads back exactly at 15 digits and stops there. Values that need more reach 17 digits,
    // and the buffer keeps the last attempt.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

}  // namespace korvan::wavetool
