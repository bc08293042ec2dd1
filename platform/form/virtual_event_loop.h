#pragma once
// An event loop on a virtual clock for tests. Every doEvents() moves the clock
// forward by a small step and runs whatever has come due: posted events,
// scripted actions and timers. Waits written as loops around doEvents() thus
// finish quickly in real time, and a ten-minute idle time is a fast test.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "form/event_loop.h"

namespace korvan::form {

class VirtualEventLoop : public EventLoop {
  public:
    // startTimeOfDay: seconds since midnight at the start; step: milliseconds
    // the clock moves on each doEvents().
    explicit VirtualEventLoop(double startTimeOfDay = 10 * 3600.0, std::uint32_t stepMs = 1,
                              Date date = {2026, 12, 13});

    void doEvents() override;
    double timeOfDay() const override;
    std::uint32_t tickCount() const override;
    std::uint64_t monotonicMs() const override { return MonotonicBaseMs + nowMs_; }
    Date today() const override { return date_; }
    void sleep(std::uint32_t ms) override { nowMs_ += ms; }
    void post(std::function<void()> event) override;
    void startTimer(Timer& timer, int intervalMs) override;
    void stopTimer(Timer& timer) override;

    // Runs `action` when the virtual clock reaches `atMs` (since the start).
    void at(std::uint64_t atMs, std::function<void()> action);
    // Runs `action` `afterMs` from now.
    void after(std::uint64_t afterMs, std::function<void()> action) {
        at(nowMs_ + afterMs, std::move(action));
    }
    // Lets events run until the clock has moved by `ms`.
    void runFor(std::uint64_t ms);
    // Lets events run until `done` holds or `limitMs` passed; true when done.
    bool runUntil(const std::function<bool()>& done, std::uint64_t limitMs = 60'000);

    std::uint64_t nowMs() const { return nowMs_; }
    void setStep(std::uint32_t ms) { stepMs_ = ms; }
    // The tick count at the start, to test a wrap of the counter.
    void setTickBase(std::uint32_t base) { tickBase_ = base; }
    void setDate(Date d) { date_ = d; }

  private:
    // Far from zero, so that a difference taken the wrong way round shows.
    static constexpr std::uint64_t MonotonicBaseMs = 5'000'000'000;

    struct Scheduled {
        std::uint64_t dueMs;
        std::uint64_t order;
        std::function<void()> action;
    };
    struct TimerEntry {
        std::uint64_t dueMs;
        int intervalMs;
    };

    double startTimeOfDay_;
    std::uint32_t stepMs_;
    Date date_;
    std::uint64_t nowMs_ = 0;
    std::uint32_t tickBase_ = 1'000'000;
    std::uint64_t order_ = 0;
    std::vector<Scheduled> scheduled_;
    std::map<Timer*, TimerEntry> timers_;
};

}  // namespace korvan::form
