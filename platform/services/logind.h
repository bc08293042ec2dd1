#pragma once
// systemd-logind's power-off request, the way the machine is switched off for
// a user without root: logind asks polkit whether this user may power off
// (org.freedesktop.login1.power-off and its -multiple-sessions and
// -ignore-inhibit forms; the instrument's package grants them to its user).

#include <optional>
#include <string>

namespace korvan::services {

class Logind {
  public:
    virtual ~Logind() = default;
    // org.freedesktop.login1.Manager.PowerOff, without asking the user
    // (interactive false). nullopt when logind took the request; otherwise
    // why not, as the bus reported it.
    virtual std::optional<std::string> powerOff() = 0;
};

}  // namespace korvan::services
