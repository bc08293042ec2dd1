#pragma once
// The receive handler of the panel controller's line: battery frames drive the
// gauge in the top status bar, the low-voltage warnings and, after 74 low
// frames, the switch-off. Each event also checks the operator's idle time:
// from 480 s a countdown replaces the battery evaluation, at 600 s the
// instrument switches off. Every statement runs under one error rule: a failure
// is shown as " mscomm error " and the handler goes on with the next statement.

#include <cstdint>
#include <string>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "core/operation.h"
#include "form/event_loop.h"
#include "form/message_boxes.h"
#include "panel/serial_link.h"

namespace korvan::app {

inline constexpr const char* MscommErrorText = " mscomm error ";

// Battery levels of the frame 0F 0E 0C level 0D.
inline constexpr int LevelLowVoltage = 72;  // below: a low-voltage frame
inline constexpr int LevelGood = 74;        // from here a frame takes one off the count
inline constexpr int LowFramesToSwitchOff = 74;
// Idle time, in seconds, after which each receive event shows the countdown,
// and after which it switches off.
inline constexpr double IdleCountdownFromSeconds = 480;
inline constexpr double IdleSwitchOffSeconds = 600;

struct BatteryFrameOperations {
    // The system shut-down with power-off, forced; its result is not acted on.
    Operation SystemShutDown{};
};

class BatteryFrames {
  public:
    BatteryFrames(Instrument& state, MainScreen& screen, SerialLink& serial, form::EventLoop& loop,
                  form::MessageBoxes& boxes, BatteryFrameOperations operations);
    BatteryFrames(const BatteryFrames&) = delete;
    BatteryFrames& operator=(const BatteryFrames&) = delete;

    // Binds the port's receive event to MSComm1_OnComm.
    void connect();

    // The port's event handler: reads everything waiting and evaluates it as
    // one battery frame; data that does not start a frame is dropped whole.
    void MSComm1_OnComm();

  private:
    // True while the idle countdown runs; it then handles the event itself.
    bool IdleCountdown();
    void EvaluateLevel(int level);
    void LowVoltage();
    // The automatic shut-downs act only while BatShowl6 is visible (the
    // settings do not say "NO") and the confirm panel is hidden.
    bool switchOffEnabled() const;
    void SwitchOff();
    void SetSegments(int litFromLeft);
    void SetStatus(const char* chinese, const char* english);
    // Runs one statement; a failure is reported and the handler goes on.
    template <class Statement>
    void guarded(Statement&& statement);
    void ReportError();

    Instrument& state_;
    MainScreen& screen_;
    SerialLink& serial_;
    form::EventLoop& loop_;
    form::MessageBoxes& boxes_;
    BatteryFrameOperations operations_;
};

}  // namespace korvan::app
