#pragma once
// Named instrument state for the automation socket: "Velocity", "T2",
// "WaveA[100]", "WaveA[0:16]". The application answers with a JSON value.

#include <optional>
#include <string>

namespace korvan::automation {

class StateSource {
  public:
    virtual ~StateSource() = default;
    // JSON text of the value, or nullopt for an unknown name or a bad index.
    virtual std::optional<std::string> stateJson(const std::string& name) const = 0;
};

}  // namespace korvan::automation
