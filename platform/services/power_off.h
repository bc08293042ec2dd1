#pragma once
// Switching the instrument off. What that does on this machine is a setting:
// power the machine off (the instrument), end the program (demonstrations and
// the simulator), or only log it.

#include <string>

namespace korvan::services {

enum class PowerOffAction { System, Exit, Log };

// "system", "exit" or "log" (any case); anything else is System, the
// instrument's default.
PowerOffAction parsePowerOffAction(const std::string& text);

class PowerOff {
  public:
    virtual ~PowerOff() = default;
    // Shuts the system down with power-off, forced. Returns false when the
    // request could not be made.
    virtual bool shutDown() = 0;
};

}  // namespace korvan::services
