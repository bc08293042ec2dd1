#pragma once
// The event loop as the instrument's behaviour sees it: run what is pending,
// clocks, queued input and timers. Waits are loops around doEvents(), so
// handlers run nested inside them, exactly as the design's waits do.

#include <cstdint>
#include <functional>

namespace korvan::form {

class Timer;

struct Date {
    int year = 2000, month = 1, day = 1;
};

class EventLoop {
  public:
    virtual ~EventLoop() = default;

    // Runs the events that are pending now, then returns.
    virtual void doEvents() = 0;
    // Seconds since midnight.
    virtual double timeOfDay() const = 0;
    // Milliseconds, wrapping at 2^32.
    virtual std::uint32_t tickCount() const = 0;
    // Milliseconds on a clock that neither wraps nor jumps: not at midnight,
    // not when the wall clock is set. Idle times are measured on it.
    virtual std::uint64_t monotonicMs() const = 0;
    virtual Date today() const = 0;
    // Blocks without running events.
    virtual void sleep(std::uint32_t ms) = 0;
    // Queues an event (operator input, serial data) to run on this loop.
    virtual void post(std::function<void()> event) = 0;
    // Called by waits that have nothing of their own to poll (a message box, a
    // confirm panel): rests until input may have arrived, a few milliseconds at
    // most, so that such a wait does not keep a core busy on a battery-powered
    // instrument. The virtual loop needs no rest: its clock moves per doEvents().
    virtual void idle() {}

    // Called by Timer; a running timer is restarted.
    virtual void startTimer(Timer& timer, int intervalMs) = 0;
    virtual void stopTimer(Timer& timer) = 0;
};

// Waits by the tick count while letting queued events run; the difference is
// taken in 32-bit arithmetic so a wrap of the counter does not matter. Events
// run at least once. Between events the loop rests (EventLoop::idle).
void waitMs(EventLoop& loop, std::uint32_t ms);

}  // namespace korvan::form
