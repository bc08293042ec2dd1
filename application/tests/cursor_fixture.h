#pragma once
// The whole application started on the virtual loop, with the helpers the
// cursor tests share: the menu's buttons by role, the side keys, the pointer
// and keys on the trace area.

#include <cmath>

#include "app_fixture.h"
#include "core/menu_button.h"
#include "display/cursors.h"

namespace korvan::app::testing {

class CursorFixture : public AppFixture {
  protected:
    void SetUp() override { startApp(); }

    Instrument& state() { return app->state(); }
    MainControls& ui() { return app->screen().ui(); }
    void press(MenuButton button) { ui().cmdSelect[button].click(); }
    // A display of `samples` across, as a range change leaves it.
    void useWidth(std::int32_t samples) { state().sWidth = samples; }

    // One press and release of a side key with the left mouse button.
    void tap(form::Control& key) {
        key.mouseDown(form::MouseButton::Left, 0, 0);
        key.mouseUp(form::MouseButton::Left, 0, 0);
    }
    // A move latched with the right mouse button, left to run until it stops
    // itself or `limitMs` passes; true when it stopped itself.
    bool latch(form::Control& key, std::uint64_t limitMs) {
        key.mouseDown(form::MouseButton::Right, 0, 0);
        key.mouseUp(form::MouseButton::Right, 0, 0);
        return loop.runUntil([this] { return !ui().cmdStopLineMove.enabled(); }, limitMs);
    }
    bool keysIdle() {
        return ui().cmdLeft.backColor() == form::colors::Blue &&
               ui().cmdRight.backColor() == form::colors::Blue;
    }
    std::int32_t lineX(const form::LineObject& line) {
        return static_cast<std::int32_t>(std::lround(line.x1()));
    }
};

}  // namespace korvan::app::testing
