/*
 * Runs the model's event loop on Qt's: clocks read QTime, QDate and the steady clock, posted work
 * and timers are queued calls and QTimers owned by context_, and idle and waitFor block in Qt's
 * wait under a timer that bounds it.
 */
#include "qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <chrono>
#include <thread>

#include "form/timer.h"

namespace korvan::qt {

namespace {
// Longest rest of an idle wait; short enough that a wait's own time limit and
// a timer-less condition are seen promptly.
constexpr int IdleRestMs = 5;
}  // namespace

QtEventLoop::QtEventLoop() = default;

QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double QtEventLoop::timeOfDay() const {
    // Seconds since local midnight with millisecond precision; at 13:30:00.250 this is 48600.25.
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

std::uint32_t QtEventLoop::tickCount() const {
    // The steady clock's milliseconds cut to 32 bits, so the count wraps; waitFor's unsigned
    // subtraction still gives the right elapsed time across a wrap.
    return static_cast<std::uint32_t>(monotonicMs());
}

std::uint64_t QtEventLoop::monotonicMs() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ms.count());
}

form::Date QtEventLoop::today() const {
    const QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

void QtEventLoop::idle() {
    if (!idleWake_) {
        idleWake_ = std::make_unique<QTimer>();
        idleWake_->setSingleShot(true);
        idleWake_->setTimerType(Qt::PreciseTimer);
    }
    // Restarted on each call, the single-shot timer ends the blocking wait below within 5 ms even
    // if nothing else arrives.
    idleWake_->start(IdleRestMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtEventLoop::sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void QtEventLoop::post(std::function<void()> event) {
    QMetaObject::invokeMethod(&context_, std::move(event), Qt::QueuedConnection);
}

void QtEventLoop::startTimer(form::Timer& timer, int intervalMs) {
    // One QTimer per model timer, made and connected once; a later start only restarts it with the
    // new interval.
    auto& slot = timers_[&timer];
    if (!slot) {
        slot = std::make_unique<QTimer>();
        slot->setTimerType(Qt::PreciseTimer);
        QObject::connect(slot.get(), &QTimer::timeout, &context_, [&timer] { timer.fire(); });
    }
    slot->start(intervalMs);
}

void QtEventLoop::stopTimer(form::Timer& timer) {
    if (auto it = timers_.find(&timer); it != timers_.end()) it->second->stop();
}

}  // namespace korvan::qt

namespace korvan::qt {

void QtEventLoop::waitFor(std::uint32_t ms) {
    const std::uint32_t start = tickCount();
    doEvents();
    // Wakes the blocking wait below at the end of the time at the latest.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const std::uint32_t elapsed = tickCount() - start;
        if (elapsed >= ms) return;
        // Re-armed for what is left: with ms 100 and 30 gone it is set to 70; an earlier event
        // ends the wait and the loop measures again.
        wake.start(static_cast<int>(ms - elapsed));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace korvan::qt
