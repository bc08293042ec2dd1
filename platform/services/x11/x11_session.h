#pragma once
// The X11 desktop through xcb: top-level windows by title and the pointer
// position. Connects on first use to $DISPLAY and again after the server
// went away; without a display nothing is found and the pointer is unknown.

#include <memory>
#include <optional>
#include <string>

#include "services/pointer_position.h"
#include "services/top_level_windows.h"

namespace korvan::services {

class X11Session final : public TopLevelWindows, public PointerPosition {
  public:
    // `display`: the X display name; empty means $DISPLAY.
    explicit X11Session(std::string display = {});
    ~X11Session() override;
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Looks at every child of the root window and, for those without a name
    // of their own (a window manager's frames), at their children: the title
    // is _NET_WM_NAME (UTF-8) or else WM_NAME.
    bool exists(const std::string& title) override;
    std::optional<ScreenPoint> read() override;

  private:
    struct Connection;
    // The live connection, made or remade as needed; nullptr without a display.
    Connection* connection();

    std::string display_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace korvan::services
