/*
 * Builds the main form from the designed layout and its name, caption, size and colour constants,
 * then resolves its controls into MainControls.
 */
#include "core/main_screen.h"

#include "core/main_screen_layout.h"

namespace korvan::app {

MainScreen::MainScreen(form::EventLoop& loop)
    : DesignedForm({.name = kMainFormName,
                    .caption = kMainFormTitle,
                    .width = kMainFormWidth,
                    .height = kMainFormHeight,
                    .back = kMainFormBack},
                   mainScreenLayout(), loop),
      ui_(std::make_unique<MainControls>(form())) {}

}  // namespace korvan::app
