#pragma once
// The three ways of switching off: power the machine off, end the program,
// or only log the request.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "power_off.h"

namespace korvan::services {

// Powers the machine off through systemd: logind's PowerOff over D-Bus
// (busctl), and when that is refused, `systemctl poweroff` ignoring
// inhibitors (the forced form). Both run directly, without a shell, with a
// fixed argument list. Every attempt and its result is logged.
class SystemPowerOff final : public PowerOff {
  public:
    explicit SystemPowerOff(std::ostream& log);
    bool shutDown() override;

    // The commands tried in order; each is a full argument list.
    static std::vector<std::vector<std::string>> commands();

  private:
    std::ostream& log_;
};

// Ends the program instead: calls the function it was given, which quits the
// application's event loop.
class ExitPowerOff final : public PowerOff {
  public:
    ExitPowerOff(std::function<void()> quit, std::ostream& log);
    bool shutDown() override;

  private:
    std::function<void()> quit_;
    std::ostream& log_;
};

// Only writes that a power-off was asked for.
class LogPowerOff final : public PowerOff {
  public:
    explicit LogPowerOff(std::ostream& log);
    bool shutDown() override;

  private:
    std::ostream& log_;
};

// The power-off for a configured action; `quit` is used by Exit.
std::unique_ptr<PowerOff> makePowerOff(PowerOffAction action, std::function<void()> quit,
                                       std::ostream& log);

}  // namespace korvan::services
