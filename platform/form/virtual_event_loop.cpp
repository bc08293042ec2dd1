/*
 * Runs the test clock: posted and scripted actions wait in a vector with their due time and
 * insertion order, timers in a map keyed by address. Each doEvents advances the clock one step,
 * runs due actions by due time then insertion order, then fires due timers and reschedules each
 * one interval after now.
 */
#include "form/virtual_event_loop.h"

#include <algorithm>

#include "form/timer.h"

namespace korvan::form {

VirtualEventLoop::VirtualEventLoop(double startTimeOfDay, std::uint32_t stepMs, Date date)
    : startTimeOfDay_(startTimeOfDay), stepMs_(stepMs), date_(date) {}

double VirtualEventLoop::timeOfDay() const {
    const double t = startTimeOfDay_ + static_cast<double>(nowMs_) / 1000.0;
    // Wraps to one day: a start of 36000 s plus 90000 s gives 126000 − 86400 = 39600.
    return t - 86400.0 * static_cast<double>(static_cast<long long>(t / 86400.0));
}

std::uint32_t VirtualEventLoop::tickCount() const {
    // The 32-bit cast wraps: a base of 0xFFFFFF00 plus 256 ms yields 0.
    return static_cast<std::uint32_t>(tickBase_ + nowMs_);
}

void VirtualEventLoop::post(std::function<void()> event) {
    at(nowMs_, std::move(event));
}

void VirtualEventLoop::at(std::uint64_t atMs, std::function<void()> action) {
    // order_ breaks ties between actions due at the same time, keeping the order they were added.
    scheduled_.push_back({atMs, order_++, std::move(action)});
}

void VirtualEventLoop::startTimer(Timer& timer, int intervalMs) {
    timers_[&timer] = {nowMs_ + static_cast<std::uint64_t>(intervalMs), intervalMs};
}

void VirtualEventLoop::stopTimer(Timer& timer) {
    timers_.erase(&timer);
}

void VirtualEventLoop::doEvents() {
    nowMs_ += stepMs_;
    // Take what is due now before running any of it: handlers may post, wait
    // and call doEvents() again, and must not see a half-updated queue.
    std::vector<Scheduled> due;
    auto split = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                       [this](const Scheduled& s) { return s.dueMs > nowMs_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(scheduled_.end()));
    scheduled_.erase(split, scheduled_.end());
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
    for (auto& s : due) s.action();

    std::vector<Timer*> firing;
    for (auto& [timer, entry] : timers_) {
        if (entry.dueMs <= nowMs_) {
            firing.push_back(timer);
            // Rescheduled from now rather than the old due time, so with a step longer than the
            // interval missed periods do not fire in a burst.
            entry.dueMs = nowMs_ + static_cast<std::uint64_t>(entry.intervalMs);
        }
    }
    for (Timer* t : firing) {
        // A handler that ran before may have stopped or destroyed this timer.
        if (timers_.count(t) != 0) t->fire();
    }
}

void VirtualEventLoop::runFor(std::uint64_t ms) {
    const std::uint64_t end = nowMs_ + ms;
    while (nowMs_ < end) doEvents();
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
    const std::uint64_t end = nowMs_ + limitMs;
    while (!done()) {
        // done is tested before the limit, so a condition already true returns true even with a
        // zero limit.
        if (nowMs_ >= end) return false;
        doEvents();
    }
    return true;
}

}  // namespace korvan::form
