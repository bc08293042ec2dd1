#pragma once
// korvanlook on the virtual event loop with a fake serial line, fake power,
// a fake desktop (window titles, pointer, running programs, the session's
// idle time: nobody can tell at first) and its window registered.

#include <string>
#include <string_view>

#include "form/desktop.h"
#include "form/virtual_event_loop.h"
#include "korvan_look.h"
#include "look_texts.h"
#include "services/fake_power_off.h"
#include "services/fake_screen.h"
#include "services/fake_serial_port.h"

namespace korvan::look::testing {

inline std::string batteryFrame(int level) {
    return std::string{'\x0F', '\x0E', '\x0C', static_cast<char>(level), '\x0D'};
}

class LookFixture {
  public:
    explicit LookFixture(double startTimeOfDay = 10 * 3600.0, int tickMs = TickMs)
        : loop(startTimeOfDay, 10),
          desktop(loop),
          sessionIdle([this] { return loop.monotonicMs(); }),
          look(desktop, {port, powerOff, windows, pointer, sessionIdle, programs}, config(tickMs)) {
        look.Form_Load();
    }

    // Lets the first tick open the port.
    void runToFirstTick() {
        loop.runFor(TickMs);
        loop.doEvents();
    }
    // Bytes from the panel controller, one receive event per byte as on the
    // line (the receive threshold is one byte).
    void receive(std::string_view bytes) {
        for (const char b : bytes) port.inject(std::string_view(&b, 1));
    }
    std::string status() const { return look.window().lblTimer.caption(); }
    const std::string& tag() const { return look.window().Timer1.tag(); }
    bool windowShown() const { return look.window().form().visible(); }
    // The shut-down frames the monitor wrote.
    int shutDownFrames() const {
        int n = 0;
        for (const auto& w : port.writes()) n += w == ShutDownFrame;
        return n;
    }

    form::VirtualEventLoop loop;
    form::Desktop desktop;
    services::FakeSerialPort port;
    services::FakePowerOff powerOff;
    services::FakeTopLevelWindows windows;
    services::FakePointerPosition pointer;
    services::FakeSessionIdle sessionIdle;
    services::FakeRunningPrograms programs;
    int endCalls = 0;
    KorvanLook look;

  private:
    LookConfig config(int tickMs) {
        LookConfig c;
        c.serialDevice = "/dev/ttyS1";
        c.tickMs = tickMs;
        c.endProgram = [this] { ++endCalls; };
        return c;
    }
};

}  // namespace korvan::look::testing
