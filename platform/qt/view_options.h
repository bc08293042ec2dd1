#pragma once
#include <string>

namespace korvan::qt {

struct ViewOptions {
    // Full screen (the instrument) or a fixed-size window (a desktop).
    bool fullScreen = false;
    // Title of the main form's top-level window.
    std::string windowTitle = "KORVAN200";
};

}  // namespace korvan::qt
