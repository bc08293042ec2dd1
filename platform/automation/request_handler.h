#pragma once
// The automation protocol without any transport: one request line in, one reply
// line out ("OK", "OK <json>" or "ERR <reason>"). Requests run on the event
// loop's thread; operator actions are queued on the loop like real input and
// run at the next doEvents, so a client lets them happen with `wait`. A `wait`
// is answered later, from a timer, and never runs a loop of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "automation/state_source.h"
#include "automation/wait_timer.h"
#include "form/desktop.h"

namespace korvan::automation {

struct HandlerHooks {
    // Writes a PNG of the whole screen as shown; false with a reason.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
};

class RequestHandler {
  public:
    RequestHandler(form::Desktop& desktop, const StateSource& state, HandlerHooks hooks = {});

    using Reply = std::function<void(std::string reply)>;

    // `request` without its line end; a trailing carriage return is ignored.
    // `reply` is called exactly once: before handle() returns, or for a
    // `wait` when its time is up, from the loop then running. A handler
    // destroyed before then answers nothing more.
    void handle(std::string_view request, Reply reply);

    // Longest wait a client may ask for, in milliseconds.
    static constexpr std::uint32_t MaxWaitMs = 3'600'000;

  private:
    using Args = std::string_view;
    std::string answer(std::string_view command, Args args);
    std::string dispatch(std::string_view command, Args args);

    std::string press(Args args, bool twice);
    std::string mouse(Args args, int phase);
    std::string key(Args args);
    std::string type(Args args);
    std::string select(Args args);
    std::string get(Args args);
    std::string state(Args args);
    std::string messageBox(Args args);
    std::string messageOk(Args args);
    std::string messageLog(Args args);
    std::string forms(Args args);
    void wait(Args args, Reply reply);
    std::string screenshot(Args args);

    // Finds a control a finger can reach, or explains in `error` why not.
    form::Control* reachable(std::string_view name, std::string& error) const;
    // Queues input for a control, looked up again when it runs: a control
    // hidden meanwhile gets no input, as no finger could reach it then.
    void postInput(std::string_view name, std::function<void(form::Control&)> input);

    form::Desktop& desktop_;
    const StateSource& state_;
    HandlerHooks hooks_;
    WaitTimer waits_;
};

}  // namespace korvan::automation
