#pragma once
// Answers the clients' `wait MS` requests when their time is up, from one timer
// on the program's event loop. Nothing here runs events itself: a wait must not
// nest a loop inside the request, since nested loops unwind last-in first-out
// and an instrument wait started inside it (a trigger wait, a message box)
// would hold the reply until that wait ends, which may be never.

#include <cstdint>
#include <functional>
#include <vector>

#include "form/event_loop.h"
#include "form/timer.h"

namespace korvan::automation {

class WaitTimer {
  public:
    using Done = std::function<void()>;

    explicit WaitTimer(form::EventLoop& loop);
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;

    // Calls `done` once `ms` milliseconds of the loop's tick count have
    // passed, from whatever loop is running then. Input queued before runs
    // first, also for a wait of 0.
    void start(std::uint32_t ms, Done done);

    std::size_t pending() const { return waits_.size(); }

  private:
    struct Wait {
        std::uint32_t startTick;
        std::uint32_t ms;
        Done done;
    };

    void onTimer();
    // Sets the timer to the nearest end, or stops it when nothing waits.
    void rearm();

    form::EventLoop& loop_;
    form::Timer timer_;
    std::vector<Wait> waits_;
};

}  // namespace korvan::automation
