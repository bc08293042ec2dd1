#pragma once
// logind's PowerOff over the system bus through Qt D-Bus.

#include <string>

#include "services/logind.h"

namespace korvan::services {

class QtLogind final : public Logind {
  public:
    // `busAddress` empty: the system bus. Tests give the address of a bus of
    // their own with a stand-in for logind on it.
    explicit QtLogind(std::string busAddress = {});
    std::optional<std::string> powerOff() override;

    // How long the call may take before it counts as refused.
    static constexpr int CallTimeoutMs = 10'000;

  private:
    std::string busAddress_;
};

}  // namespace korvan::services
