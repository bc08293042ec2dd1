#pragma once
// A timer control: it fires every interval milliseconds on the event loop's
// thread until its interval is set to 0. The instrument's timers are one-shot
// because their handlers set the interval to 0 first.

#include <functional>

#include "form/control.h"

namespace korvan::form {

class EventLoop;

class Timer : public Control {
  public:
    Timer(std::string name, int index, Control* container, EventLoop& loop);
    ~Timer() override;

    int interval() const { return interval_; }
    // 0 stops the timer; any other value (re)starts it.
    void setInterval(int ms);
    bool running() const { return interval_ > 0 && enabled(); }

    std::function<void()> onTimer;
    // Called by the event loop when the interval has passed.
    void fire();

  private:
    EventLoop& loop_;
    int interval_ = 0;
};

}  // namespace korvan::form
