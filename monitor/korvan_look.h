#pragma once
// korvanlook's behaviour on its window: the 30 s tick with the pointer check
// and IdleCheck, the receive handler on RxHex, the low-battery count-down in
// the tag of Timer1, letting go of the serial port while the instrument
// application (or a serial terminal) runs, and the shut-down path.
//
// Idle time is measured on the event loop's monotonic clock, so an instrument
// left alone across midnight (or while the clock is set) still switches off.
// Use is seen in the pointer's moves where the pointer can be read (X11),
// else in the session's own idle time (logind); where neither tells, no
// idle time counts, so the machine is never switched off for idleness while
// someone might be working. The application is seen by its window title or,
// in a session whose windows the monitor cannot see, by its process.

#include <functional>
#include <string>

#include "form/desktop.h"
#include "look_texts.h"
#include "look_window.h"
#include "rx_hex_buffer.h"
#include "services/pointer_position.h"
#include "services/power_off.h"
#include "services/running_programs.h"
#include "services/serial_port.h"
#include "services/session_idle.h"
#include "services/top_level_windows.h"

namespace korvan::look {

struct LookServices {
    services::SerialPort& port;
    services::PowerOff& powerOff;
    services::TopLevelWindows& windows;
    services::PointerPosition& pointer;
    services::SessionIdle& sessionIdle;
    services::RunningPrograms& programs;
};

struct LookConfig {
    // Serial device of the panel controller ([Devices] SerialPort).
    std::string serialDevice = "/dev/ttyS1";
    // Period of Timer1; shorter only in the end-to-end tests.
    int tickMs = TickMs;
    // Ends the program (quits its event loop).
    std::function<void()> endProgram;
    // Diagnostics for the log; the operator sees only the window.
    std::function<void(const std::string&)> log;
};

class KorvanLook {
  public:
    KorvanLook(form::Desktop& desktop, LookServices services, LookConfig config);
    KorvanLook(const KorvanLook&) = delete;
    KorvanLook& operator=(const KorvanLook&) = delete;

    LookWindow& window() { return window_; }
    const LookWindow& window() const { return window_; }

    // Registers the window on the desktop, sets the state up, starts the
    // tick and hides the window. The single-instance test is the caller's.
    void Form_Load();
    void Form_MouseDown();
    void Command1_Click();
    // The shut-down path with ShutDownCancelValue; any other value lets the
    // window close, which ends the program.
    void Form_QueryUnload(int cancel, int unloadMode);
    void Timer1_Timer();
    void IdleCheck();
    void MSComm1_OnComm();
    void ShutDownMachine();
    bool IsWindowOpen(std::string_view title);
    // korvanscan runs: its window is seen, or its process.
    bool applicationRunning();

    bool lowVoltage() const { return lowVoltage_; }
    const RxHexBuffer& rxHex() const { return rxHex_; }
    // Seconds since the last sign of use.
    double idleSeconds() const;
    // True once the program has been told to end; nothing runs after that.
    bool ended() const { return ended_; }
    // Ticks of Timer1 so far, counted as each begins.
    long ticks() const { return ticks_; }

    // Longest log kept in Text1 (bytes); older lines go first.
    static constexpr std::size_t Text1Limit = std::size_t{32} * 1024;

  private:
    double now() const;
    int countDown() const;
    void stampActivity() { lastActivity_ = now(); }
    // The tick's look for signs of use: the pointer, else the session.
    void checkForUse();
    // The receive event's work; MSComm1_OnComm ends it on any error.
    void evaluateReceived();
    void appendToLog(std::string_view text);
    void showIdleCountdown();
    // The instrument application runs: let go of the port and stand by.
    void standByForApplication();
    void closePort();
    void endProgram();
    void log(const std::string& line) const;

    form::Desktop& desktop_;
    form::EventLoop& loop_;
    LookServices services_;
    LookConfig config_;
    LookWindow window_;

    RxHexBuffer rxHex_;
    bool lowVoltage_ = false;
    double lastActivity_ = 0;
    services::ScreenPoint lastPointer_{};
    bool shuttingDown_ = false;
    bool ended_ = false;
    long ticks_ = 0;
};

}  // namespace korvan::look
