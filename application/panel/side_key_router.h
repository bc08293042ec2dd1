#pragma once
// The side keys beside the soft buttons: cmdUp and cmdDown step a setting,
// cmdLeft and cmdRight move a cursor or the overlay while held, and
// cmdStopLineMove ends a latched move. What a key does depends on the menu
// button pressed last (WorkSelect). This router owns the five keys' events and
// their common behaviour (colours, the activity stamp, press-and-hold with the
// right-button latch) and hands each step to the subsystem registered for the
// current menu; a feature registers its steps in one line:
//
//     router.route(MenuButton::Gain, {.up = [this] { GainUp(); }, .down = ...});

#include <map>

#include "core/instrument.h"
#include "core/main_controls.h"
#include "core/operation.h"
#include "form/event_loop.h"
#include "form/timer.h"

namespace korvan::app {

// A held left or right key: one step at once, the next 1 s after the press,
// then one every 50 ms while it stays held.
inline constexpr int HoldFirstRepeatMs = 1000;
inline constexpr int HoldRepeatMs = 50;

// The steps of one menu; an empty step does nothing (but a held key keeps
// repeating, as the design's loop does for menus without a step).
struct SideKeySteps {
    Operation up{};
    Operation down{};
    Operation left{};
    Operation right{};
};

class SideKeyRouter {
  public:
    SideKeyRouter(MenuState& menu, MainControls& ui, form::EventLoop& loop);
    SideKeyRouter(const SideKeyRouter&) = delete;
    SideKeyRouter& operator=(const SideKeyRouter&) = delete;

    // Binds the keys' events; the router is then their only owner.
    void connect();

    // The steps of the keys while WorkSelect names `menu`. A menu is routed
    // once: a second registration is a wiring mistake and throws.
    void route(MenuButton menu, SideKeySteps steps);

    // Ends a held move: both keys blue, the stop key disabled. Steps call it at
    // their limits; a pointer drag on the trace calls it too.
    void StopMove();

    // The events, also raised by the automation socket through the controls.
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdUpDown_MouseDown(form::Control& key);
    void cmdUpDown_MouseUp(form::Control& key);
    void cmdLeftRight_MouseDown(form::Control& key, form::MouseButton button);
    void cmdLeftRight_MouseUp(form::Control& key, form::MouseButton button);
    void cmdStopLineMove_Click();

    // True while a left or right key is held (its colour is the held flag).
    bool holding() const;

  private:
    const SideKeySteps* current() const;
    void stepHeldKey();
    void HoldRepeat_Timer();

    MenuState& state_;
    MainControls& ui_;
    form::EventLoop& loop_;
    std::map<MenuButton, SideKeySteps> routes_;
    // The key being held, or nullptr.
    form::Control* held_ = nullptr;
    form::Timer holdRepeat_;
};

}  // namespace korvan::app
