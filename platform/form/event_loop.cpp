#include "form/event_loop.h"

namespace korvan::form {

void waitMs(EventLoop& loop, std::uint32_t ms) {
    const std::uint32_t t0 = loop.tickCount();
    do {
        loop.doEvents();
    } while (static_cast<std::uint32_t>(loop.tickCount() - t0) < ms);
}

}  // namespace korvan::form
