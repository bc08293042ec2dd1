/*
 * Interprets one automation request line and produces its reply. handle strips the line end and
 * splits off the command word. It hands `wait` to a timer, and every other command goes through
 * answer, which turns any std::exception into an ERR reply, and then dispatch, which picks the
 * command method. Input commands check their arguments and the control's reachability at once and
 * reply OK, but only queue the input on the desktop loop through postInput. Read commands answer
 * from the current state of controls, message boxes, forms and the StateSource.
 */
#include "automation/request_handler.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "automation/control_properties.h"
#include "automation/json.h"
#include "form/file_list.h"

namespace korvan::automation {

namespace {

// Shared reply for commands that succeed without a value.
const std::string Ok = "OK";

std::string ok(const std::string& json) {
    return "OK " + json;
}
// Reasons echo the request's own bytes (names, commands), which need not be
// UTF-8 nor printable: escaped as in a JSON string, the reply stays one valid
// UTF-8 line that a client can decode.
std::string err(const std::string& reason) {
    return "ERR " + json::escaped(reason);
}

// Strips only spaces and tabs at both ends; any other whitespace stays part of the text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits at runs of blanks.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    s = trimmed(s);
    while (!s.empty()) {
        const auto end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) break;
        // Trimming the rest skips a whole run of blanks, so "a  b" gives two words and never an
        // empty one; an empty or blank-only input gives no words.
        s = trimmed(s.substr(end));
    }
    return out;
}

// The whole text must be consumed, so "12x", "" and " 12" are rejected, as is a leading '+'. For
// floating types "inf" and "nan" parse but are refused by the isfinite check.
template <class T>
std::optional<T> parseNumber(std::string_view s) {
    T value{};
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec != std::errc{} || result.ptr != s.data() + s.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Builds {"title":…,"text":…} with both fields escaped through json::quote.
std::string messageJson(const form::MessageRecord& r) {
    return "{\"title\":" + json::quote(r.title) + ",\"text\":" + json::quote(r.text) + "}";
}

}  // namespace

RequestHandler::RequestHandler(form::Desktop& desktop, const StateSource& state, HandlerHooks hooks)
    : desktop_(desktop), state_(state), hooks_(std::move(hooks)), waits_(desktop.loop()) {}

void RequestHandler::handle(std::string_view request, Reply reply) {
    // Only one trailing carriage return is removed, and before trimming.
    if (!request.empty() && request.back() == '\r') request.remove_suffix(1);
    request = trimmed(request);
    if (request.empty()) return reply(err("empty request"));
    const auto space = request.find_first_of(" \t");
    const std::string_view command = request.substr(0, space);
    // Only the one blank after the command is dropped. Args keep any further blanks, which `type`
    // relies on for its text and which make it reject a name that follows a second blank.
    const std::string_view args =
        space == std::string_view::npos ? std::string_view{} : request.substr(space + 1);
    // `wait` takes the reply itself because it answers later from the timer; every other command
    // is answered before handle returns.
    if (command == "wait") return wait(args, std::move(reply));
    reply(answer(command, args));
}

std::string RequestHandler::answer(std::string_view command, Args args) {
    // Any std::exception thrown while handling becomes "ERR failed: …", so a throwing command
    // still yields exactly one reply.
    try {
        return dispatch(command, args);
    } catch (const std::exception& e) {
        return err(std::string("failed: ") + e.what());
    }
}

// Command names match exactly and are case-sensitive; an unmatched one is reported by name.
std::string RequestHandler::dispatch(std::string_view command, Args args) {
    if (command == "click") return press(args, false);
    if (command == "dblclick") return press(args, true);
    if (command == "mousedown") return mouse(args, 0);
    if (command == "mousemove") return mouse(args, 1);
    if (command == "mouseup") return mouse(args, 2);
    if (command == "key") return key(args);
    if (command == "type") return type(args);
    if (command == "select") return select(args);
    if (command == "get") return get(args);
    if (command == "state") return state(args);
    if (command == "msgbox") return messageBox(args);
    if (command == "msgok") return messageOk(args);
    if (command == "msglog") return messageLog(args);
    if (command == "forms") return forms(args);
    if (command == "screenshot") return screenshot(args);
    return err("unknown command: " + std::string(command));
}

// Checked at request time so the client gets a reason at once; the queued input is checked again
// when it runs.
form::Control* RequestHandler::reachable(std::string_view name, std::string& error) const {
    form::Control* control = desktop_.findControl(std::string(name));
    if (control == nullptr) {
        error = "no control: " + std::string(name);
        return nullptr;
    }
    if (!control->reachable()) {
        error = std::string(name) + " cannot be reached: it or its container is hidden or disabled";
        return nullptr;
    }
    return control;
}

void RequestHandler::postInput(std::string_view name, std::function<void(form::Control&)> input) {
    // Captures the desktop by reference and the name by copy, since the request text is gone by
    // the time the loop runs the task. A control that has vanished or become unreachable by then
    // drops the input without any reply.
    desktop_.loop().post([&desktop = desktop_, path = std::string(name), input = std::move(input)] {
        form::Control* control = desktop.findControl(path);
        if (control != nullptr && control->reachable()) input(*control);
    });
}

std::string RequestHandler::press(Args args, bool twice) {
    const auto w = words(args);
    if (w.size() != 1) return err(twice ? "usage: dblclick NAME" : "usage: click NAME");
    std::string error;
    if (reachable(w[0], error) == nullptr) return err(error);
    if (twice) {
        postInput(w[0], [](form::Control& c) { c.doubleClick(); });
    } else {
        postInput(w[0], [](form::Control& c) { c.click(); });
    }
    return Ok;
}

std::string RequestHandler::mouse(Args args, int phase) {
    // `phase` indexes this table and also picks the handler below: 0 down, 1 move, 2 up.
    static constexpr const char* usage[] = {
        "usage: mousedown NAME B X Y", "usage: mousemove NAME B X Y", "usage: mouseup NAME B X Y"};
    const auto w = words(args);
    if (w.size() != 4) return err(usage[phase]);
    const auto button = parseNumber<int>(w[1]);
    const auto x = parseNumber<double>(w[2]);
    const auto y = parseNumber<double>(w[3]);
    // The button is checked before the coordinates, so a request with both wrong reports the
    // button. Only 0, 1 and 2 pass, and these are the values cast to form::MouseButton below.
    if (!button || *button < 0 || *button > 2)
        return err("button must be 0 (none), 1 (left) or 2 (right)");
    if (!x || !y) return err("X and Y must be numbers");
    std::string error;
    if (reachable(w[0], error) == nullptr) return err(error);
    const auto b = static_cast<form::MouseButton>(*button);
    postInput(w[0], [phase, b, x = *x, y = *y](form::Control& c) {
        if (phase == 0) c.mouseDown(b, x, y);
        if (phase == 1) c.mouseMove(b, x, y);
        if (phase == 2) c.mouseUp(b, x, y);
    });
    return Ok;
}

std::string RequestHandler::key(Args args) {
    const auto w = words(args);
    if (w.size() != 2) return err("usage: key NAME CODE");
    const auto code = parseNumber<int>(w[1]);
    if (!code || *code < 0 || *code > 0xFFFF) return err("key code must be a number 0..65535");
    std::string error;
    if (reachable(w[0], error) == nullptr) return err(error);
    // Down and up are queued as two separate tasks, so other queued events can run between them.
    postInput(w[0], [code = *code](form::Control& c) { c.keyDown(code); });
    postInput(w[0], [code = *code](form::Control& c) { c.keyUp(code); });
    return Ok;
}

std::string RequestHandler::type(Args args) {
    // The text is everything after the name and one blank, blanks included.
    const auto space = args.find(' ');
    // The name must start at the first character, so empty args or args that begin with a blank
    // give the usage error. For "type Box  hi" the name is "Box" and the text is " hi".
    if (args.empty() || space == 0) return err("usage: type NAME TEXT");
    const std::string_view name = args.substr(0, space);
    const std::string_view text =
        space == std::string_view::npos ? std::string_view{} : args.substr(space + 1);
    std::string error;
    form::Control* control = reachable(name, error);
    if (control == nullptr) return err(error);
    if (control->kind() != form::ControlKind::TextBox)
        return err(std::string(name) + " is not a text box");
    // The whole text is decoded before any key is queued, so invalid UTF-8 queues nothing. A name
    // alone gives empty text and replies OK with nothing queued.
    std::vector<int> keys;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = json::nextCodePoint(text, pos);
        if (!cp) return err("TEXT is not valid UTF-8");
        keys.push_back(static_cast<int>(*cp));
    }
    // One queued event per key, so other events may run between them as
    // between real key strokes.
    for (int k : keys) postInput(name, [k](form::Control& c) { c.typeChar(k); });
    return Ok;
}

std::string RequestHandler::select(Args args) {
    const auto w = words(args);
    if (w.size() != 2) return err("usage: select NAME INDEX");
    std::string error;
    form::Control* control = reachable(w[0], error);
    if (control == nullptr) return err(error);
    if (control->kind() != form::ControlKind::FileList)
        return err(std::string(w[0]) + " is not a file list");
    // The range check uses the list's count at request time; with 3 entries only 0, 1 and 2 pass.
    const auto index = parseNumber<int>(w[1]);
    const int count = static_cast<form::FileList*>(control)->listCount();
    if (!index || *index < 0 || *index >= count) {
        return err("index out of range: the list has " + std::to_string(count) + " entries");
    }
    postInput(w[0], [i = *index](form::Control& c) {
        // The control is looked up anew when the task runs, so its kind is checked again before
        // the cast.
        if (c.kind() == form::ControlKind::FileList)
            static_cast<form::FileList&>(c).setListIndex(i);
    });
    return Ok;
}

std::string RequestHandler::get(Args args) {
    // Unlike the input commands, get looks the control up without reachable(), so hidden or
    // disabled controls can still be read.
    const std::string_view path = trimmed(args);
    // The property follows the last dot; a dialog's control has a dot of its own.
    const auto dot = path.rfind('.');
    // "Dialog.Name.caption" reads "caption" of control "Dialog.Name"; ".x", "x." and "x" give the
    // usage error.
    if (path.empty() || dot == std::string_view::npos || dot == 0 || dot + 1 == path.size()) {
        return err("usage: get NAME.PROP");
    }
    const std::string name(path.substr(0, dot));
    const std::string_view property = path.substr(dot + 1);
    const form::Control* control = desktop_.findControl(name);
    if (control == nullptr) return err("no control: " + name);
    PropertyValue value = readProperty(*control, property);
    switch (value.error) {
        case PropertyError::None:
            return ok(value.json);
        case PropertyError::UnknownProperty:
            return err("unknown property: " + std::string(property));
        // Falls through to the error after the switch, which names both the control and the
        // property.
        case PropertyError::NotApplicable:
            break;
    }
    return err(name + " has no property " + std::string(property));
}

std::string RequestHandler::state(Args args) {
    const std::string name(trimmed(args));
    if (name.empty()) return err("usage: state NAME");
    const auto value = state_.stateJson(name);
    // A key the StateSource does not know comes back as nullopt and becomes an ERR naming it.
    if (!value) return err("no state value: " + name);
    return ok(*value);
}

std::string RequestHandler::messageBox(Args args) {
    if (!trimmed(args).empty()) return err("usage: msgbox");
    const auto& open = desktop_.messageBoxes().open();
    // Only the first open box is reported; with none open the reply is "OK null".
    return ok(open.empty() ? "null" : messageJson(open.front()));
}

std::string RequestHandler::messageOk(Args args) {
    if (!trimmed(args).empty()) return err("usage: msgok");
    // Pressing OK only ends the box's wait; the code after it runs when the
    // waiting loop next looks, as after a real press.
    if (!desktop_.messageBoxes().acknowledge()) return err("no message box is open");
    return Ok;
}

std::string RequestHandler::messageLog(Args args) {
    if (!trimmed(args).empty()) return err("usage: msglog");
    std::string out = "[";
    for (const auto& r : desktop_.messageBoxes().log()) {
        // A size above 1 means an object already follows the opening bracket, so a comma is
        // needed.
        if (out.size() > 1) out.push_back(',');
        out += messageJson(r);
    }
    out.push_back(']');
    return ok(out);
}

std::string RequestHandler::forms(Args args) {
    if (!trimmed(args).empty()) return err("usage: forms");
    std::vector<std::string> names;
    for (const form::Form* f : desktop_.forms()) {
        // Only forms currently shown are listed, in the order desktop_.forms() gives them.
        if (f->shown()) names.push_back(f->name());
    }
    return ok(json::stringArray(names));
}

void RequestHandler::wait(Args args, Reply reply) {
    // Unsigned parsing rejects "-1" and an empty argument. 0 is accepted, and the upper bound is
    // MaxWaitMs, 3,600,000 ms, which is one hour.
    const auto ms = parseNumber<std::uint32_t>(trimmed(args));
    if (!ms || *ms > MaxWaitMs) {
        return reply(err("usage: wait MS (0.." + std::to_string(MaxWaitMs) + ")"));
    }
    // The reply is moved into the timer callback and called with OK when the time is up.
    waits_.start(*ms, [reply = std::move(reply)] { reply(Ok); });
}

std::string RequestHandler::screenshot(Args args) {
    const std::string path(trimmed(args));
    if (path.empty()) return err("usage: screenshot PATH");
    // The hook is optional; without one the request fails instead of calling an empty function.
    if (!hooks_.screenshot) return err("no screen to take a picture of");
    std::string error;
    if (!hooks_.screenshot(path, error)) return err("screenshot failed: " + error);
    return Ok;
}

}  // namespace korvan::automation
