#pragma once
// One handler per event, as a control has in the design. Binding a second
// handler to a bound event is a wiring mistake (two subsystems both think they
// own the key), so it throws at once instead of silently replacing the first.
// A handler is taken away with reset() before another is bound on purpose.

#include <functional>
#include <stdexcept>
#include <utility>

namespace korvan::form {

template <class... Args>
class EventSlot {
  public:
    using Handler = std::function<void(Args...)>;

    EventSlot() = default;
    EventSlot(const EventSlot&) = delete;
    EventSlot& operator=(const EventSlot&) = delete;

    EventSlot& operator=(Handler handler) {
        if (handler_ && handler) throw std::logic_error("an event handler is bound twice");
        handler_ = std::move(handler);
        return *this;
    }
    EventSlot& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() { handler_ = nullptr; }
    explicit operator bool() const { return static_cast<bool>(handler_); }
    void operator()(Args... args) const { handler_(std::forward<Args>(args)...); }

  private:
    Handler handler_;
};

}  // namespace korvan::form
