#pragma once
// The idle time of this user's desktop session from systemd-logind over Qt
// D-Bus: the Session's IdleHint and IdleSinceHintMonotonic. The session is
// the user's graphical one (the User's Display), else the caller's own.
//
// The compositor or the session manager sets the hint, usually some minutes
// after the last input (GNOME: its idle delay); the idle time counts from
// then, so it runs late, never early.

#include <cstdint>
#include <functional>
#include <string>

#include "services/session_idle.h"

namespace korvan::services {

class QtSessionIdle final : public SessionIdle {
  public:
    // `busAddress` empty: the system bus. Tests give the address of a bus of
    // their own with a stand-in for logind on it, and a clock of their own
    // (CLOCK_MONOTONIC in microseconds, logind's clock for the hint).
    explicit QtSessionIdle(std::string busAddress = {},
                           std::function<std::uint64_t()> monotonicMicroseconds = {});
    std::optional<double> idleSeconds() override;

    // The monitor asks on its own thread; logind answers in microseconds,
    // so a slow bus is a fault, and counts as "cannot tell".
    static constexpr int CallTimeoutMs = 2'000;

  private:
    std::string busAddress_;
    std::function<std::uint64_t()> monotonicMicroseconds_;
};

}  // namespace korvan::services
