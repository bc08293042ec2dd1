#pragma once
#include <string>

namespace korvan::qt {

struct ViewOptions {
    // Full screen (the instrument) or a fixed-size window (a desktop).
    bool fullScreen = false;
    // Title of the main form's top-level window; empty: the form's caption,
    // following its changes.
    std::string windowTitle = "KORVAN200";
    // A window (not full screen) placed at the centre of the screen.
    bool centred = false;
    // A small tool window that stays off the task bar.
    bool toolWindow = false;
};

}  // namespace korvan::qt
