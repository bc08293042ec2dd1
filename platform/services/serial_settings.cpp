/*
 * Parses "baud,parity,data,stop" text into SerialSettings. The text is split at commas into
 * trimmed fields, and each field is checked in turn by a small helper. The first check that fails
 * returns a message holding the whole text and the rule it broke.
 */
#include "serial_settings.h"

#include <charconv>
#include <optional>
#include <vector>

#include "text_encoding.h"

namespace korvan::services {
namespace {

// Always yields at least one field: "" gives one empty field and "9600,N,8" gives three, so a
// missing or extra comma is caught by the count of four.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = text.find(',');
        fields.push_back(trimBlanks(text.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

// from_chars must consume the whole field, so "8x" or "+8" fails, and a number beyond int's range
// is an error rather than a clamped value.
std::optional<int> wholeNumber(std::string_view field, int low, int high) {
    int number = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    if (number < low || number > high) return std::nullopt;
    return number;
}

std::optional<Parity> parityLetter(std::string_view field) {
    if (equalsIgnoringAsciiCase(field, "N")) return Parity::None;
    if (equalsIgnoringAsciiCase(field, "E")) return Parity::Even;
    if (equalsIgnoringAsciiCase(field, "O")) return Parity::Odd;
    return std::nullopt;
}

}  // namespace

std::variant<SerialSettings, std::string> parseSerialSettings(const std::string& text) {
    // Every message begins with the text as given, e.g. serial settings "9600,X,8,1": parity must
    // be N, E or O.
    const std::string quoted = "serial settings \"" + text + "\": ";
    const auto fields = splitFields(text);
    if (fields.size() != 4)
        return quoted + "expected baud,parity,data bits,stop bits such as 9600,N,8,1";
    const auto baud = wholeNumber(fields[0], 50, 4'000'000);
    if (!baud) return quoted + "baud rate must be a whole number from 50 to 4000000";
    const auto parity = parityLetter(fields[1]);
    if (!parity) return quoted + "parity must be N, E or O";
    const auto dataBits = wholeNumber(fields[2], 5, 8);
    if (!dataBits) return quoted + "data bits must be 5, 6, 7 or 8";
    const auto stopBits = wholeNumber(fields[3], 1, 2);
    if (!stopBits) return quoted + "stop bits must be 1 or 2";
    return SerialSettings{*baud, *parity, *dataBits, *stopBits};
}

}  // namespace korvan::services
