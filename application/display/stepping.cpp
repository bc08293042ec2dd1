/*
 * Steps four settings up or down, each held at or wrapped from its limits, and then runs the
 * update that setting needs. Pulse-width and gain steps both end in afterGainChange, so a
 * pulse-width step also applies the gain again, raised to the floor first in methods 1 and 2. A
 * velocity step shows the rounded value and recomputes the distance. A wave B step redraws the
 * traces.
 */
#include "display/stepping.h"

#include <cmath>
#include <string>

#include "display/caption_number.h"

namespace korvan::app {
namespace {

constexpr std::int16_t NarrowestPulse = 1;
constexpr std::int16_t WidestPulse = 8;
constexpr std::int16_t LeastGain = 0;
constexpr std::int16_t GreatestGain = 9;
// The velocity steps between 99 and 300 m/us; a step from beyond either end
// starts again from 160, and the last steps towards an end warn.
constexpr double LowestVelocity = 99;
// Going up from below 100 first jumps to 160 and then steps: 99.5 becomes 161.
constexpr double ResetBelow = 100;
constexpr double HighestVelocity = 300;
constexpr double WarnAbove = 298;
constexpr double WarnBelow = 102;

struct Message {
    const char* text;
    const char* title;
};
constexpr Message VelocityTooHigh[] = {{"您设定的波速度不合理，请往下调！", "计算波设定"},
                                       {"Maximum velocity.", "System tip."}};
constexpr Message VelocityTooLow[] = {
    {"您设定的波速度不合理，请往上调！", "计算波设定"},
    {"Your Velocity is invalid，Please turn the velocity up ！", "Velocity Setup"}};

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

std::string velocityStepText(double velocity) {
    return std::to_string(static_cast<long long>(std::round(velocity)));
}

SettingSteps::SettingSteps(Instrument& state, form::MessageBoxes& boxes, SteppingControls controls,
                           SteppingOperations operations)
    : s_(state), boxes_(boxes), ui_(controls), ops_(std::move(operations)) {}

void SettingSteps::showPulseWidth() {
    // RangeIndex 1..8 picks captions 0..7, and PulseCode takes the same zero-based index.
    ui_.lblPulseWidth.setCaption(PulseWidthCaptions[s_.RangeIndex - 1]);
    s_.PulseCode = static_cast<std::uint8_t>(s_.RangeIndex - 1);
    afterGainChange();
}

void SettingSteps::afterGainChange() {
    // Methods 1 and 2 raise the gain to the short-range floor before it is applied.
    if (s_.Method == 1 || s_.Method == 2) call(ops_.GainFloor);
    // ApplyGain also shows the gain in lblVolDiv and on the gain bar.
    call(ops_.ApplyGain);
}

void SettingSteps::PulseWidthUp() {
    if (s_.RangeIndex >= WidestPulse) return;
    ++s_.RangeIndex;
    showPulseWidth();
}

void SettingSteps::PulseWidthDown() {
    if (s_.RangeIndex <= NarrowestPulse) return;
    --s_.RangeIndex;
    showPulseWidth();
}

void SettingSteps::showVelocity() {
    ui_.lblwavespeed.setCaption(velocityStepText(s_.Velocity));
    call(ops_.Calculate);
}

void SettingSteps::VelocityUp() {
    const bool english = ops_.EnglishInterface && ops_.EnglishInterface();
    if (s_.Velocity < ResetBelow) s_.Velocity = VelocityReset;
    // The warning comes before the step, so 299 warns and becomes 300, and 300 warns and wraps to
    // 160.
    if (s_.Velocity > WarnAbove) {
        const Message& m = VelocityTooHigh[english ? 1 : 0];
        boxes_.show(m.text, m.title);
    }
    if (s_.Velocity < HighestVelocity)
        s_.Velocity += 1;
    else
        s_.Velocity = VelocityReset;
    showVelocity();
}

void SettingSteps::VelocityDown() {
    const bool english = ops_.EnglishInterface && ops_.EnglishInterface();
    // The warning here also comes first: 101 warns and becomes 100, and 99 or less warns and wraps
    // to 160. A fraction such as 99.5 steps to 98.5 before it wraps.
    if (s_.Velocity < WarnBelow) {
        const Message& m = VelocityTooLow[english ? 1 : 0];
        boxes_.show(m.text, m.title);
    }
    if (s_.Velocity > LowestVelocity)
        s_.Velocity -= 1;
    else
        s_.Velocity = VelocityReset;
    showVelocity();
}

void SettingSteps::GainUp() {
    // The floor shows 2 on a short range although Gain may still hold less.
    if (captionNumber(ui_.lblVolDiv.caption()) == 2) s_.Gain = 2;
    // Every up press clears WaitingTrig, even at the top gain, where the gain itself stays.
    s_.WaitingTrig = false;
    // Gain steps stay within 0..9; a press at either end skips the gain update.
    if (s_.Gain >= GreatestGain) return;
    ++s_.Gain;
    afterGainChange();
}

void SettingSteps::GainDown() {
    if (s_.Gain <= LeastGain) return;
    --s_.Gain;
    afterGainChange();
}

void SettingSteps::WaveBUp() {
    // From a multiple of 4 the offset stays within -64..64; a press at the limit changes nothing
    // but still redraws.
    if (s_.WaveBOffset < WaveBOffsetLimit) s_.WaveBOffset += WaveBOffsetStep;
    call(ops_.Drawing);
}

void SettingSteps::WaveBDown() {
    if (s_.WaveBOffset > -WaveBOffsetLimit) s_.WaveBOffset -= WaveBOffsetStep;
    call(ops_.Drawing);
}

}  // namespace korvan::app
