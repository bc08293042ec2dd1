#pragma once
// The form model's event loop on Qt: doEvents runs everything Qt has pending
// (input, sockets, serial readiness, posted events, timers).

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "form/event_loop.h"

namespace korvan::qt {

class QtEventLoop : public form::EventLoop {
  public:
    QtEventLoop();
    ~QtEventLoop() override;

    void doEvents() override;
    double timeOfDay() const override;
    std::uint32_t tickCount() const override;
    std::uint64_t monotonicMs() const override;
    form::Date today() const override;
    void sleep(std::uint32_t ms) override;
    void post(std::function<void()> event) override;
    void idle() override;
    void startTimer(form::Timer& timer, int intervalMs) override;
    void stopTimer(form::Timer& timer) override;

    // Lets events run for `ms` by the tick count, like form::waitMs, but
    // sleeps between events instead of spinning.
    void waitFor(std::uint32_t ms);

  private:
    // Posted events and timers belong to this object, so none runs after the
    // loop is gone.
    QObject context_;
    std::map<form::Timer*, std::unique_ptr<QTimer>> timers_;
    // Bounds the rest of idle(): a wait must look at its condition again soon.
    std::unique_ptr<QTimer> idleWake_;
};

}  // namespace korvan::qt
