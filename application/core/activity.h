#pragma once
// The operator-activity stamp of the idle switch-off. MenuTime keeps the time
// of day of the last action; MenuTick keeps the loop's tick count with it, and
// the idle time is measured on that count, which does not start again at
// midnight. Every action that counts as activity stamps through here.

#include "core/instrument.h"
#include "form/event_loop.h"

namespace korvan::app {

inline void StampActivity(MenuState& menu, const form::EventLoop& loop) {
    menu.MenuTime = loop.timeOfDay();
    menu.MenuTick = loop.tickCount();
}

// Milliseconds since the last stamp; 32-bit arithmetic, so a wrap of the
// tick count between the two readings does not matter.
inline std::uint32_t IdleMs(const MenuState& menu, const form::EventLoop& loop) {
    return loop.tickCount() - menu.MenuTick;
}

}  // namespace korvan::app
