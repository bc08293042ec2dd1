#pragma once
// A tarnixio::Api that passes every export on to another one, so a test double
// overrides only the few exports it answers itself.

#include <cstdint>

#include "binding/tarnixio_api.h"

namespace korvan::app::testing {

class ForwardingTarnixio : public tarnixio::Api {
  public:
    // `target` is only stored here, so it may be a member of the derived
    // double that is constructed after this base.
    explicit ForwardingTarnixio(tarnixio::Api& target) : target_(target) {}

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    std::int32_t name params override {                       \
        return target_.name args;                             \
    }
#include "binding/exports.def"

  private:
    tarnixio::Api& target_;
};

}  // namespace korvan::app::testing
