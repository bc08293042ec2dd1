#pragma once
// The desktop's top-level windows, looked up by title: how the battery monitor
// sees that the instrument application (or a serial terminal) is running.

#include <string>

namespace korvan::services {

class TopLevelWindows {
  public:
    virtual ~TopLevelWindows() = default;
    // True when a top-level window with exactly this title exists, shown or
    // not. Anything that goes wrong on the way (no display) counts as false.
    virtual bool exists(const std::string& title) = 0;
};

}  // namespace korvan::services
