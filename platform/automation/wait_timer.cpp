#include "automation/wait_timer.h"

#include <algorithm>
#include <limits>

namespace korvan::automation {

WaitTimer::WaitTimer(form::EventLoop& loop)
    : loop_(loop), timer_("AutomationWait", -1, nullptr, loop) {
    timer_.onTimer = [this] { onTimer(); };
}

void WaitTimer::start(std::uint32_t ms, Done done) {
    if (ms == 0) {
        // Queued behind the input a client sent before, so that input has run.
        loop_.post(std::move(done));
        return;
    }
    waits_.push_back({loop_.tickCount(), ms, std::move(done)});
    rearm();
}

void WaitTimer::onTimer() {
    // The tick count decides, not the timer: a timer may come a little early,
    // and the difference in 32-bit arithmetic does not mind a wrap.
    const std::uint32_t now = loop_.tickCount();
    const auto ended = [now](const Wait& w) {
        return static_cast<std::uint32_t>(now - w.startTick) >= w.ms;
    };
    std::vector<Wait> due;
    const auto split = std::stable_partition(waits_.begin(), waits_.end(),
                                             [&](const Wait& w) { return !ended(w); });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(waits_.end()));
    waits_.erase(split, waits_.end());
    rearm();
    // After the bookkeeping: an answer may start the next wait at once.
    for (Wait& w : due) w.done();
}

void WaitTimer::rearm() {
    if (waits_.empty()) {
        timer_.setInterval(0);
        return;
    }
    const std::uint32_t now = loop_.tickCount();
    std::uint32_t nearest = std::numeric_limits<std::uint32_t>::max();
    for (const Wait& w : waits_) {
        const std::uint32_t passed = now - w.startTick;
        nearest = std::min(nearest, passed >= w.ms ? 0u : w.ms - passed);
    }
    // An end already reached is taken at the timer's next turn.
    timer_.setInterval(static_cast<int>(std::max<std::uint32_t>(nearest, 1)));
}

}  // namespace korvan::automation
