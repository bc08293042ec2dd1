/*
 * Writes doubles as text with 15 significant digits and reads such text back. appendReal takes the
 * digits and exponent from printf's %e form and lays them out itself in fixed or exponent form.
 * parseReal checks the grammar with isDecimalNumber before from_chars sees the text, so only that
 * grammar is accepted. roundTo turns a read value into an integer field value, or nothing.
 */
#include "wavefile/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace korvan::wavefile {

namespace {

constexpr int SignificantDigits = 15;
// Decimal exponents written without the exponent form.
constexpr int FixedExponentLowest = -4;
// Exponents 0 to 14 cover values below 1E+15.
constexpr int FixedExponentHighest = SignificantDigits - 1;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Whether text is a decimal number: [sign] digits [. digits] | [sign] . digits,
// then an optional exponent E [sign] digits.
bool isDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Anything left after the number fails the check, as in "1.5x".
    return i == text.size();
}

template <typename Int>
std::optional<Int> roundTo(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // nearbyint rounds in the current mode, which is to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    // The range is checked after rounding: for int16, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and fails.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(rounded);
}

}  // namespace

void appendReal(std::string& out, double value) {
    if (value == 0 || !std::isfinite(value)) {
        // Zero of either sign; writers refuse non-finite values before this.
        out += '0';
        return;
    }
    // d.dddddddddddddde+XX: the value rounded to 15 significant digits.
    char scientific[40];
    // 1234.5 gives "1.23450000000000e+03". The trailing zeros are dropped below, leaving the
    // digits 12345 with exponent 3.
    std::snprintf(scientific, sizeof scientific, "%.*e", SignificantDigits - 1, value);
    const std::string_view text(scientific);
    const bool negative = text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = first; i < ePos; ++i)
        if (text[i] != '.') digits += text[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // printf's rounding can raise the exponent: 9.999999999999999 prints as 1.00000000000000e+01
    // and is written "10".
    const int exponent = std::atoi(scientific + ePos + 1);
    const int count = static_cast<int>(digits.size());

    if (negative) out += '-';
    if (exponent >= 0 && exponent <= FixedExponentHighest) {
        // Missing digits are filled with zeros (1000 has digit 1 and exponent 3), and 12345 with
        // exponent 3 becomes "1234" here.
        for (int i = 0; i <= exponent; ++i) out += i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            out += '.';
            // Adds ".5" after "1234", giving "1234.5".
            out.append(digits, static_cast<std::size_t>(exponent) + 1);
        }
    } else if (exponent < 0 && exponent >= FixedExponentLowest) {
        out += '.';
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // 1.5e20 is written "1.5E+20", and 1e-5 is written "1E-05" because %02d pads the exponent
        // to two digits.
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += exponentText;
    }
}

std::string realText(double value) {
    std::string out;
    appendReal(out, value);
    return out;
}

std::optional<double> parseReal(std::string_view text) {
    text = trimBlanks(text);
    if (!isDecimalNumber(text)) return std::nullopt;
    // from_chars does not accept a leading plus sign.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value out of the double's range, such as 1E+400, makes from_chars report an error and is
    // refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int16_t> roundToInt16(double value) {
    return roundTo<std::int16_t>(value);
}
std::optional<std::int32_t> roundToInt32(double value) {
    return roundTo<std::int32_t>(value);
}

}  // namespace korvan::wavefile
