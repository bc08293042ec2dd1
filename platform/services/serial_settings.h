#pragma once
// The serial settings text "baud,parity,data,stop", e.g. "9600,N,8,1".

#include <string>
#include <variant>

namespace korvan::services {

enum class Parity { None, Even, Odd };

struct SerialSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;

    bool operator==(const SerialSettings&) const = default;
};

// Parses the text. Fields may have blanks around them; the parity letter may
// be lower case. Accepted: a baud rate from 50 to 4000000, parity N, E or O,
// 5 to 8 data bits, 1 or 2 stop bits. Otherwise the result is a message
// that says what is wrong.
std::variant<SerialSettings, std::string> parseSerialSettings(const std::string& text);

}  // namespace korvan::services
