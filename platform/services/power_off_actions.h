#pragma once
// The three ways of switching off: power the machine off, end the program,
// or only log the request.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logind.h"
#include "power_off.h"

namespace korvan::services {

// Powers the machine off through systemd: logind's PowerOff over D-Bus when
// a bus client is given, and when that is refused or missing, `systemctl
// poweroff -i` (ignoring inhibitors: the forced form) run directly, without a
// shell, with a fixed argument list. Every attempt and refusal is logged with
// its reason.
class SystemPowerOff final : public PowerOff {
  public:
    // Runs a command and returns its exit status (nullopt: not started).
    using CommandRunner = std::function<std::optional<int>(const std::vector<std::string>&)>;

    // `logind` may be null; `run` defaults to runCommand.
    SystemPowerOff(std::ostream& log, Logind* logind, CommandRunner run = {});
    bool shutDown() override;

    // The fallback command, a full argument list.
    static std::vector<std::string> fallbackCommand();

  private:
    std::ostream& log_;
    Logind* logind_;
    CommandRunner run_;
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

// The power-off for a configured action; `quit` is used by Exit, `logind`
// (may be null) and `run` by System. `run` defaults to running the fallback
// command for real; a test always passes its own, so no slip in the logind
// path can reach the machine.
std::unique_ptr<PowerOff> makePowerOff(PowerOffAction action, std::function<void()> quit,
                                       std::ostream& log, Logind* logind = nullptr,
                                       SystemPowerOff::CommandRunner run = {});

}  // namespace korvan::services
