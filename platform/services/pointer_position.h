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

// A pointer nobody can read truly: a Wayland session, where an X11 client
// sees the pointer move only while it lies over an X11 window.
class UnknownPointer final : public PointerPosition {
  public:
    std::optional<ScreenPoint> read() override { return std::nullopt; }
};

}  // namespace korvan::services
