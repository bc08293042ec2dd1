#pragma once
// Power-off for tests: a power-off and a logind that count the requests and
// answer as told. Neither can reach the real machine.

#include <functional>
#include <optional>
#include <string>

#include "logind.h"
#include "power_off.h"

namespace korvan::services {

class FakePowerOff final : public PowerOff {
  public:
    bool shutDown() override {
        ++calls_;
        if (onShutDown) onShutDown();
        return result_;
    }

    int calls() const { return calls_; }
    // Runs at each request, so a test can see what had happened by then.
    std::function<void()> onShutDown;
    // What shutDown() answers from now on (true at first).
    void setResult(bool result) { result_ = result; }

  private:
    int calls_ = 0;
    bool result_ = true;
};

class FakeLogind final : public Logind {
  public:
    std::optional<std::string> powerOff() override {
        ++calls_;
        return refusal_;
    }
    int calls() const { return calls_; }
    // nullopt: accept; otherwise refuse with this reason.
    void setRefusal(std::optional<std::string> reason) { refusal_ = std::move(reason); }

  private:
    int calls_ = 0;
    std::optional<std::string> refusal_;
};

}  // namespace korvan::services
