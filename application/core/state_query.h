#pragma once
// Named instrument state as JSON for the automation socket: scalars by their
// design names ("Velocity", "T2", "PulseCode"), wave samples by index
// ("WaveA[100]") and half-open ranges ("WaveA[0:16]" is indexes 0..15).

#include <optional>
#include <string>
#include <vector>

#include "core/instrument.h"

namespace korvan::app {

// The JSON text of the named value; nullopt for an unknown name, a malformed
// index or an index or range outside 0..65536. Names match case-insensitively.
std::optional<std::string> instrumentStateJson(const Instrument& state, const std::string& name);

// Every scalar name instrumentStateJson answers, in a stable order.
std::vector<std::string> instrumentStateNames();

}  // namespace korvan::app
