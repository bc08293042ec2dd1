#include "core/ini_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "services/text_encoding.h"

namespace korvan::app {

std::string ReadIniValue(const services::SettingsFile& file, const std::string& section,
                         const std::string& key) {
    return std::string(services::firstCharacters(file.read(section, key), IniValueMaxChars));
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the digits at `pos`.
std::size_t digitsAt(std::string_view text, std::size_t pos) {
    std::size_t n = 0;
    while (pos + n < text.size() && isDigit(text[pos + n])) ++n;
    return n;
}

}  // namespace

double leadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    text.remove_prefix(pos);

    bool negative = false;
    std::size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    // Mantissa: digits, optionally a point and more digits; at least one digit.
    std::size_t end = start;
    const std::size_t whole = digitsAt(text, end);
    end += whole;
    std::size_t fraction = 0;
    if (end < text.size() && text[end] == '.') {
        fraction = digitsAt(text, end + 1);
        if (whole + fraction > 0) end += 1 + fraction;
    }
    if (whole + fraction == 0) return 0;
    // Exponent only when digits follow it ("3e" is just 3).
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t expDigits = digitsAt(text, e);
        if (expDigits > 0) end = e + expDigits;
    }

    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large to represent goes to infinity so that range checks reject
        // it; too small is zero.
        const std::string_view digits = text.substr(start, end - start);
        const auto ePos = digits.find_first_of("eE");
        const bool tiny =
            ePos != std::string_view::npos && ePos + 1 < digits.size() && digits[ePos + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::optional<std::int16_t> roundToInt16(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The default floating-point environment rounds to nearest, ties to even.
    const double r = std::nearbyint(value);
    if (r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

}  // namespace korvan::app
