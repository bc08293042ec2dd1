#pragma once
// The serial line to the panel controller as the main form uses it: opening
// the port at start-up with its retry window, and the 5-byte command frames.
// The receive handler (battery frames, idle switch-off) plugs in through
// onComm.

#include <cstdint>
#include <functional>
#include <string>

#include "core/instrument.h"
#include "form/event_loop.h"
#include "services/serial_port.h"

namespace korvan::app {

// Command codes of the panel controller.
namespace panel {
inline constexpr std::uint8_t CaptureLowVoltage = 0x0C;
inline constexpr std::uint8_t CaptureStableArc = 0x0A;
inline constexpr std::uint8_t CapturePulseCurrent = 0x0B;
inline constexpr std::uint8_t ShutDown = 0x07;
}  // namespace panel

inline constexpr const char* PanelPortSettings = "9600,N,8,1";
inline constexpr int PanelReceiveThreshold = 5;
// How long start-up keeps trying to open the port, in seconds.
inline constexpr double PanelOpenWindowSeconds = 11.0;

class SerialLink {
  public:
    SerialLink(services::SerialPort& port, form::EventLoop& loop, Instrument& state);
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // The device the port opens (the [Devices] SerialPort setting).
    void setDevice(const std::string& device) { device_ = device; }
    const std::string& device() const { return device_; }

    // Opens the port, trying again while it stays closed until more than 11 s
    // have passed since the first attempt, letting queued events run between
    // attempts. True when an attempt succeeded.
    bool MSComm1_PortOpen();

    // Writes the frame 0F 0E code PulseCode 0D in one write. False when it
    // could not be written (the port is closed or the write failed).
    bool SendPanelCommand(std::uint8_t code);

    // The port's receive event (at least 5 bytes waiting), raised on the event
    // loop. Set by the receive handler.
    std::function<void()> onComm;

    services::SerialPort& port() { return port_; }
    // The reason of the last failed open, for the log.
    const std::string& lastError() const { return lastError_; }

  private:
    services::SerialPort& port_;
    form::EventLoop& loop_;
    Instrument& state_;
    std::string device_ = "/dev/ttyS1";
    std::string lastError_;
};

}  // namespace korvan::app
