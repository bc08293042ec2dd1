#pragma once
// One press of the up or down key on the quantity the last menu button chose:
// the pulse width, the wave velocity, the gain, or the height of the second
// trace. Presses beyond a limit change nothing, except the velocity, which
// warns as it reaches its ends and then starts again from 160 m/us.

#include <functional>

#include "core/instrument.h"
#include "form/control.h"
#include "form/message_boxes.h"

namespace korvan::app {

struct SteppingControls {
    form::Control& lblPulseWidth;
    form::Control& lblwavespeed;
    form::Control& lblVolDiv;
};

struct SteppingOperations {
    // The distance from the cursors, after a velocity step.
    std::function<void()> Calculate;
    // The gain to the board, lblVolDiv and the gain bar.
    std::function<void()> ApplyGain;
    // The least gain of the short ranges.
    std::function<void()> GainFloor;
    // Drawing(picmain, pic, WaveA, False).
    std::function<void()> Drawing;
    std::function<bool()> EnglishInterface;
};

// Pulse-width captions by RangeIndex 1..8.
inline constexpr const char* PulseWidthCaptions[] = {"50ns", "100ns", "200ns", "500ns",
                                                     "1us",  "2us",   "5us",   "10us"};

// The velocity every step falls back to at either end of its range.
inline constexpr double VelocityReset = 160;
inline constexpr std::int16_t WaveBOffsetStep = 4;
inline constexpr std::int16_t WaveBOffsetLimit = 64;

class SettingSteps {
  public:
    SettingSteps(Instrument& state, form::MessageBoxes& boxes, SteppingControls controls,
                 SteppingOperations operations);
    SettingSteps(const SettingSteps&) = delete;
    SettingSteps& operator=(const SettingSteps&) = delete;

    void PulseWidthUp();
    void PulseWidthDown();
    void VelocityUp();
    void VelocityDown();
    void GainUp();
    void GainDown();
    void WaveBUp();
    void WaveBDown();

  private:
    void showPulseWidth();
    void afterGainChange();
    void showVelocity();

    Instrument& s_;
    form::MessageBoxes& boxes_;
    SteppingControls ui_;
    SteppingOperations ops_;
};

// The velocity as lblwavespeed shows it after a step: whole metres per
// microsecond, halves away from zero.
std::string velocityStepText(double velocity);

}  // namespace korvan::app
