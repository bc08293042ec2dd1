/*
 * Waits on the tick clock while running events: a 0 ms wait still runs doEvents once, and idle()
 * is reached only while time remains.
 */
#include "form/event_loop.h"

namespace korvan::form {

void waitMs(EventLoop& loop, std::uint32_t ms) {
    const std::uint32_t t0 = loop.tickCount();
    for (;;) {
        loop.doEvents();
        if (static_cast<std::uint32_t>(loop.tickCount() - t0) >= ms) return;
        loop.idle();
    }
}

}  // namespace korvan::form
