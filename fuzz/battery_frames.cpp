// korvanscan's receive handler of the panel controller's line, on the virtual
// loop with a fake port: any bytes, in reads of any size and at any pace, keep
// the gauge and the low-frame count in their ranges, and the instrument
// switches off only after 74 low frames or ten idle minutes.
//
// The input's first byte chooses the read size; every read is followed by a
// pause chosen by the next byte, in steps of ten seconds, so the idle
// countdown and switch-off are reached too.

#include "panel/battery_frames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/activity.h"
#include "core/instrument.h"
#include "core/main_screen.h"
#include "form/color.h"
#include "form/message_boxes.h"
#include "form/virtual_event_loop.h"
#include "panel/serial_link.h"
#include "services/fake_serial_port.h"

namespace {

using namespace korvan;

struct Instrument {
    explicit Instrument(app::Instrument& kept) : state(kept) {
        // Only the handler's own fields change from input to input.
        state.LowVoltCount = 0;
        boxes.setAutoAcknowledge(true);
        frames.connect();
        if (!port.open("/dev/ttyS1", app::PanelPortSettings)) std::abort();
        port.setReceiveThreshold(app::PanelReceiveThreshold);
        app::StampActivity(state, loop);
    }

    // Ten seconds per step: the pauses between reads are that long, and a
    // finer step would only make each input slower.
    form::VirtualEventLoop loop{10 * 3600.0, 10'000};
    app::Instrument& state;
    app::MainScreen screen{loop};
    services::FakeSerialPort port;
    app::SerialLink serial{port, loop, state};
    form::MessageBoxes boxes{loop};
    int switchOffs = 0;
    app::BatteryFrames frames{state, screen, serial,
                              loop,  boxes,  {.SystemShutDown = [this] { ++switchOffs; }}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A few hundred frames reach every count of the handler.
    if (size < 2 || size > 2048) return 0;
    // The whole instrument state holds the wave arrays; building it for every
    // input would cost far more than the handler.
    static app::Instrument kept;
    Instrument it(kept);
    const std::uint32_t startTick = it.loop.tickCount();
    std::array<form::Color, 4> asBuilt{};
    for (int i = 0; i < 4; ++i) asBuilt[i] = it.screen.ui().BatValue[i].backColor();
    const std::size_t piece = data[0] % 12 + 1;
    std::size_t bytesFed = 0;
    for (std::size_t at = 2; at < size; at += piece) {
        const std::string_view read(reinterpret_cast<const char*>(data) + at,
                                    std::min(piece, size - at));
        it.port.inject(read);
        bytesFed += read.size();
        it.loop.runFor(10'000u * (data[1] % 8));
    }

    // Every receive event takes all that waits, at least a whole frame's worth,
    // and counts at most one low frame.
    const std::size_t mostEvents = bytesFed / app::PanelReceiveThreshold;
    if (it.state.LowVoltCount < 0 || static_cast<std::size_t>(it.state.LowVoltCount) > mostEvents)
        std::abort();
    for (int i = 0; i < 4; ++i) {
        const auto colour = it.screen.ui().BatValue[i].backColor();
        if (colour != form::colors::Red && colour != form::colors::Cream && colour != asBuilt[i])
            std::abort();
    }
    const bool idleLongEnough = it.loop.tickCount() - startTick > app::IdleSwitchOffSeconds * 1000;
    if (it.switchOffs > 0 && mostEvents < app::LowFramesToSwitchOff && !idleLongEnough)
        std::abort();
    return 0;
}
