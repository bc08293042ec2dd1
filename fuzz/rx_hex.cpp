// korvanlook's receive handler: any bytes from the panel controller, in reads
// of any size with pauses between them, leave RxHex as whole bytes of upper-case
// hex digits, never longer than its bound, whatever the battery frames in it
// make the monitor do.
//
// The input's first byte chooses the read size, the second the pause after
// each read (in steps of ten seconds, so ticks, the low-battery count-down and
// the idle switch-off run too).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "form/desktop.h"
#include "form/virtual_event_loop.h"
#include "korvan_look.h"
#include "look_texts.h"
#include "services/fake_power_off.h"
#include "services/fake_screen.h"
#include "services/fake_serial_port.h"

namespace {

using namespace korvan;

struct Monitor {
    // Ten seconds per step, the pause between reads.
    form::VirtualEventLoop loop{10 * 3600.0, 10'000};
    form::Desktop desktop{loop};
    services::FakeSerialPort port;
    services::FakePowerOff powerOff;
    services::FakeTopLevelWindows windows;
    services::FakePointerPosition pointer;
    services::FakeSessionIdle sessionIdle{[this] { return loop.monotonicMs(); }};
    services::FakeRunningPrograms programs;
    look::KorvanLook look{desktop, {port, powerOff, windows, pointer, sessionIdle, programs}, {}};

    Monitor() {
        look.Form_Load();
        // The first tick opens the port.
        loop.runFor(look::TickMs + 10'000);
        if (!port.isOpen()) std::abort();
    }
};

bool wholeHexBytes(const std::string& text) {
    if (text.size() % 2 != 0) return false;
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A few hundred frames reach every count of the handler.
    if (size < 2 || size > 2048) return 0;
    Monitor m;
    const std::size_t piece = data[0] % 16 + 1;
    for (std::size_t at = 2; at < size; at += piece) {
        m.port.inject(
            std::string_view(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at)));
        const std::string& text = m.look.rxHex().text();
        if (!wholeHexBytes(text) || text.size() > look::RxHexBuffer::MaxChars) std::abort();
        m.loop.runFor(10'000u * (data[1] % 8));
    }
    return 0;
}
