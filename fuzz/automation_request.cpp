// Feeds arbitrary request lines to the automation handler: every line must get
// one reply line starting with OK or ERR, and nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "automation/request_handler.h"
#include "form/file_list.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"
#include "form/virtual_event_loop.h"

namespace {

using namespace korvan;

struct Bench {
    Bench() {
        desktop.registerForm(main);
        desktop.registerForm(dialog);
        main.show();
        surface.setScale(0, 128, 1000, -128);
        surface.line(0, 0, 10, 10);
        line.setPoints(1, 2, 3, 4);
    }
    class State : public automation::StateSource {
      public:
        std::optional<std::string> stateJson(const std::string& name) const override {
            if (name == "Velocity") return "160";
            return std::nullopt;
        }
    } state;
    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    form::Form main{"frmMain"};
    form::Form dialog{"DialogLength"};
    form::Control& button = main.add(form::ControlKind::Button, "cmdSelect", 5, main);
    form::Control& box = main.add(form::ControlKind::TextBox, "txtName", -1, main);
    form::Surface& surface = main.add<form::Surface>("picmain", -1, main);
    form::LineObject& line = main.add<form::LineObject>("Line3", 0, surface);
    form::FileList& files = main.add<form::FileList>("File1", -1, main);
    form::Timer& timer = main.add<form::Timer>("TimerFault", -1, main, loop);
    form::Control& key = dialog.add(form::ControlKind::Button, "cmdKey", 3, dialog);
    automation::RequestHandler handler{desktop, state, {[](const std::string&, std::string& error) {
                                           error = "no screen";
                                           return false;
                                       }}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::string request = line.substr(0, line.find('\n'));
    // A reply may come in a later run (a long wait), so it owns what it writes.
    auto replies = std::make_shared<int>(0);
    bench.handler.handle(request, [replies](std::string reply) {
        if (++*replies > 1) std::abort();
        if (reply.rfind("OK", 0) != 0 && reply.rfind("ERR ", 0) != 0) std::abort();
    });
    // Only a wait answers later; a short one is let run out here.
    if (*replies == 0 && request.find("wait") == std::string::npos) std::abort();
    bench.loop.runFor(*replies == 0 ? 60 : 1);
    return 0;
}
