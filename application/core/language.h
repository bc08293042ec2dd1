#pragma once
// The display language. It has no variable of its own: the language button
// cmdLangue names the other language, so its caption "中文" means the English
// display is up.

#include "core/main_screen.h"

namespace korvan::app {

// True while the English display is up.
bool englishInterface(const MainScreen& screen);

// The text of the display language.
const char* pick(const MainScreen& screen, const char* chinese, const char* english);

}  // namespace korvan::app
