/*
 * Answers the automation socket's state queries by name, reading each value from KorvanLook or the
 * serial port as JSON text. An unknown name gives nullopt.
 */
#include "look_state.h"

#include <cmath>

#include "automation/json.h"

namespace korvan::look {

std::optional<std::string> LookState::stateJson(const std::string& name) const {
    namespace json = automation::json;
    if (name == "LowVoltage") return json::flag(look_.lowVoltage());
    if (name == "RxHex") return json::quote(look_.rxHex().text());
    if (name == "PortOpen") return json::flag(port_.isOpen());
    // Idle time is floored to whole seconds, so 12.9 s reads 12.
    if (name == "IdleSeconds") return json::number(std::floor(look_.idleSeconds()));
    if (name == "Ended") return json::flag(look_.ended());
    if (name == "Ticks") return json::number(static_cast<long long>(look_.ticks()));
    return std::nullopt;
}

}  // namespace korvan::look
