/*
 * Ties a Timer control to its EventLoop: setInterval starts or stops the loop's schedule, and the
 * loop calls fire, which runs onTimer when set.
 */
#include "form/timer.h"

#include "form/event_loop.h"

namespace korvan::form {

Timer::Timer(std::string name, int index, Control* container, EventLoop& loop)
    : Control(ControlKind::Timer, std::move(name), index, container), loop_(loop) {
    setVisible(false);
}

// The loop drops its pointer to this timer before it dies.
Timer::~Timer() {
    loop_.stopTimer(*this);
}

void Timer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    if (interval_ > 0 && enabled()) {
        loop_.startTimer(*this, interval_);
    } else {
        loop_.stopTimer(*this);
    }
    notify(Change::Tag);
}

void Timer::fire() {
    if (onTimer) onTimer();
}

}  // namespace korvan::form
