#pragma once
// Where the mouse pointer is on the screen, in pixels from the top left.

#include <optional>

namespace korvan::services {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class PointerPosition {
  public:
    virtual ~PointerPosition() = default;
    // nullopt when it cannot be read (no display).
    virtual std::optional<ScreenPoint> read() = 0;
};

}  // namespace korvan::services
