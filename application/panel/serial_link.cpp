#include "panel/serial_link.h"

#include <array>

namespace korvan::app {

namespace {

// Between two opening attempts: long enough that a missing device does not
// keep a processor busy for eleven seconds, short against the window.
constexpr std::uint32_t RetryPauseMs = 10;

constexpr double SecondsPerDay = 86400.0;

}  // namespace

SerialLink::SerialLink(services::SerialPort& port, form::EventLoop& loop, Instrument& state)
    : port_(port), loop_(loop), state_(state) {
    port_.onReceive = [this] {
        if (onComm) onComm();
    };
}

bool SerialLink::MSComm1_PortOpen() {
    // Single precision, as the time of day was taken; its resolution is a few
    // milliseconds, far below the window.
    const float t0 = static_cast<float>(loop_.timeOfDay());
    bool result = false;
    port_.setReceiveThreshold(PanelReceiveThreshold);
    while (!result) {
        if (!port_.isOpen()) {
            if (port_.open(device_, PanelPortSettings)) {
                result = true;
                lastError_.clear();
            } else {
                lastError_ = port_.errorString();
            }
        }
        if (result) break;
        double elapsed = static_cast<float>(loop_.timeOfDay()) - t0;
        // Across midnight the time of day starts again at 0; without this the
        // difference would stay negative and the window would never close.
        if (elapsed < 0) elapsed += SecondsPerDay;
        if (elapsed > PanelOpenWindowSeconds) break;
        loop_.doEvents();
        loop_.sleep(RetryPauseMs);
    }
    return result;
}

bool SerialLink::SendPanelCommand(std::uint8_t code) {
    const std::array<char, 5> frame{0x0F, 0x0E, static_cast<char>(code),
                                    static_cast<char>(state_.PulseCode), 0x0D};
    return port_.write(std::string_view(frame.data(), frame.size()));
}

}  // namespace korvan::app
