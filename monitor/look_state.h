#pragma once
// korvanlook's state for the automation socket: "LowVoltage", "RxHex",
// "PortOpen", "IdleSeconds", "Ended" and "Ticks" (the ticks of Timer1 so far,
// by which a client knows that a tick has come). The window's controls (lblTimer,
// Text1, the tag of Timer1) are read with `get` like any control.

#include "automation/state_source.h"
#include "korvan_look.h"

namespace korvan::look {

class LookState final : public automation::StateSource {
  public:
    LookState(const KorvanLook& look, const services::SerialPort& port)
        : look_(look), port_(port) {}
    std::optional<std::string> stateJson(const std::string& name) const override;

  private:
    const KorvanLook& look_;
    const services::SerialPort& port_;
};

}  // namespace korvan::look
