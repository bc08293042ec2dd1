#pragma once
// A power-off for tests: counts the requests and answers as told.

#include "power_off.h"

namespace korvan::services {

class FakePowerOff final : public PowerOff {
  public:
    bool shutDown() override {
        ++calls_;
        return result_;
    }

    int calls() const { return calls_; }
    // What shutDown() answers from now on (true at first).
    void setResult(bool result) { result_ = result; }

  private:
    int calls_ = 0;
    bool result_ = true;
};

}  // namespace korvan::services
