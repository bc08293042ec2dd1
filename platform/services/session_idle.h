#pragma once
// How long the desktop session has gone without use, as the session itself
// reports it. The battery monitor asks this where it cannot watch the pointer
// (a Wayland session): only the compositor sees the input there.

#include <optional>

namespace korvan::services {

class SessionIdle {
  public:
    virtual ~SessionIdle() = default;
    // Seconds since the session was last used, 0 while it is in use;
    // nullopt when nobody can tell (no logind, no session of this user).
    virtual std::optional<double> idleSeconds() = 0;
};

}  // namespace korvan::services
