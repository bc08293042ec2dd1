#pragma once
// The command menu: one dispatcher for every soft button cmdSelect(0..21). A
// press runs the common prologue (fault search told to stop, activity time,
// trigger re-armed, button colours, sub-modes reset) and then the button's
// action: the menu states, the side keys offered, and the operations of the
// other subsystems.

#include <cstdint>
#include <string>

#include "core/menu_button.h"
#include "core/velocity_text.h"
#include "panel/menu_context.h"
#include "panel/menu_operations.h"
#include "panel/method_buttons.h"

namespace korvan::app {

// Five presses in a row of the trigger-mode indicator open the terminate prompt.
inline constexpr std::int16_t TerminatePresses = 5;

class CommandMenu {
  public:
    CommandMenu(MenuContext ctx, AcquisitionOperations acquisition = {}, LaterActions later = {});
    CommandMenu(const CommandMenu&) = delete;
    CommandMenu& operator=(const CommandMenu&) = delete;

    // Wires every cmdSelect(i) click and the range value's click to the menu.
    void connect();

    // The click of cmdSelect(index): prologue, then the button's action.
    void cmdSelect_Click(int index);
    // The operator touches the range value in the lower status line.
    void lblcablelength_Click();

    // Bound by the composition root as the subsystems come.
    AcquisitionOperations& acquisition() { return acquisition_; }
    LaterActions& later() { return later_; }
    MethodButtons& methodButtons() { return methodButtons_; }

  private:
    void prologue(MenuButton pressed);
    void action(MenuButton pressed);
    void resetCursorCycles();
    void applyOutputCableCoefficient();
    bool button7StepsOutputCable();

    void pulseWidthButton();
    void velocityButton();
    void gainButton();
    void verticalMoveButton();
    void triggerModeButton();
    void velocityListButton();
    void velocityBackButton();
    void setVelocitySubmenu(bool open);

    MenuContext ctx_;
    MainControls& ui_;
    AcquisitionOperations acquisition_;
    LaterActions later_;
    MethodButtons methodButtons_;
};

}  // namespace korvan::app
