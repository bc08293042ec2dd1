#pragma once
// "--tick-ms MS" (also "--tick-ms=MS"): the period of Timer1 for the
// end-to-end tests, which would otherwise wait out 30 s ticks. It is for
// tests only, so the usage does not show it: a shorter tick on the
// instrument would only cost the battery.

#include <optional>
#include <string>
#include <vector>

namespace korvan::look {

inline constexpr const char* TickOptionName = "--tick-ms";

// Takes the option out of `args`, leaving the rest to the shared option
// parser. The period in ms: TickMs without the option, the value with it (1
// to TickMs); nullopt with `error` naming the fault for a missing or bad one.
std::optional<int> takeTickOption(std::vector<std::string>& args, std::string& error);

}  // namespace korvan::look
