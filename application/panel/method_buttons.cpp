/*
 * Implements the method, wave-A, wave-B and difference buttons on the shared Instrument state and
 * the main controls, running the bound operations for gain, arming, capture and drawing.
 * SwitchMethod steps MethodStep through 0, 1, 2 and calls one set-up routine, which sets Method to
 * 1, 2 or 3 and sets the button captions. The other buttons branch on Method. CaptureWaveA waits
 * for the previous shot, arms the board and sends the method's command over the serial link before
 * the capture pass. HoldWaveB copies wave A into wave B, which SubtractWaveB then uses while
 * DiffReady is set.
 */
#include "panel/method_buttons.h"

#include <algorithm>

#include "core/range_steps.h"
#include "panel/gain_floor.h"
#include "panel/side_keys.h"

namespace korvan::app {

namespace {

// The wave arrays are cleared and copied over 0..65535; index 65536 is left.
constexpr std::size_t TraceSamples = 65536;

constexpr form::Color IndicatorIdle = form::colors::Cream;
constexpr form::Color IndicatorCapturing = form::colors::Red;

}  // namespace

const char* pulseWidthLabel(std::int16_t rangeIndex) {
    return pulseWidthText(rangeIndex);
}

// Only methods 1 to 3 have a command; any other value gives the default, whose code 0 tells
// sendCaptureCommand not to fire.
CaptureCommand captureCommandOf(std::int16_t method) {
    switch (method) {
        case 1:
            return {panel::CaptureLowVoltage, menu_text::AutoTrig};
        case 2:
            return {panel::CaptureStableArc, menu_text::WaitTrig};
        case 3:
            return {panel::CapturePulseCurrent, menu_text::WaitTrig};
        default:
            return {};
    }
}

// ctx and ops are held by reference, so both must outlive this object.
MethodButtons::MethodButtons(MenuContext& ctx, const AcquisitionOperations& ops)
    : ctx_(ctx), ui_(ctx.screen.ui()), ops_(ops) {}

void MethodButtons::caption(form::Control& control, Bilingual text) {
    control.setCaption(inLanguage(ctx_.screen, text));
}

void MethodButtons::SwitchMethod() {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;

    // MethodStep cycles 0, 1, 2, 0: from 2 the increment gives 3, which wraps to 0.
    s.MethodStep = static_cast<std::int16_t>(s.MethodStep + 1);
    if (s.MethodStep > 2) s.MethodStep = 0;

    // WaveBStep 2 makes the next press of button 6 start its cycle at step 1, which matches the
    // "WaveB" caption set here.
    s.WaveBStep = 2;
    caption(ui_.cmdSelect[MenuButton::WaveB], menu_text::WaveB);

    form::Control& indicator = ui_.cmdSelect[MenuButton::TriggerMode];
    indicator.setBackColor(IndicatorIdle);
    indicator.setCaption(inLanguage(screen, menu_text::NormalTrig));

    // Offsets and move step left by the previous method are reset, so the new method starts with
    // wave B unshifted.
    s.WaveBOffset = 0;
    s.MoveStep = 1;
    s.OverlayShift = 0;

    s.WaitingTrig = false;
    HideSideKeys(screen);

    s.WaveBShown = FlagFalse;

    switch (s.MethodStep) {
        case 0:
            setUpLowVoltagePulse();
            break;
        case 1:
            setUpStableArc();
            break;
        default:
            setUpPulseCurrent();
            break;
    }

    // The difference button is shown only in method 1, the only method in which SubtractWaveB
    // changes the wave.
    ui_.cmdSelect[MenuButton::Difference].setVisible(s.Method == 1);
    std::fill_n(s.WaveA.begin(), TraceSamples, 0);
    run(ops_.Drawing);
}

// The title of the pulse-width line and the width of the current range.
void MethodButtons::showPulseWidthTexts() {
    caption(ui_.lblwavespeedname[2], menu_text::PulseWidthTitle);
    // An unknown range index leaves the label's previous caption.
    if (const char* label = pulseWidthLabel(ctx_.state.RangeIndex))
        ui_.lblPulseWidth.setCaption(label);
}

void MethodButtons::showPulseWidthLine() {
    ui_.lblPulseWidth.setVisible(true);
    ui_.lblwavespeedname[2].setVisible(true);
}

void MethodButtons::setUpLowVoltagePulse() {
    Instrument& s = ctx_.state;
    // The floor is applied before ApplyGain so the board receives the raised gain.
    GainFloor(s);
    run(ops_.ApplyGain);
    s.Method = 1;
    s.OverlayOn = FlagFalse;
    caption(ui_.cmdSelect[MenuButton::PulseWidth], menu_text::PulseWidth);
    caption(ui_.lblMethod, menu_text::LowVoltagePulse);
    caption(ui_.cmdSelect[MenuButton::VerticalMove], menu_text::WaveVerticalMove);
    ui_.lblCableOutLength.setVisible(false);
    showPulseWidthLine();
    run(ops_.MethodChanged);
    showPulseWidthTexts();
}

void MethodButtons::setUpStableArc() {
    Instrument& s = ctx_.state;
    GainFloor(s);
    run(ops_.ApplyGain);
    s.OverlayOn = FlagFalse;
    s.Method = 2;
    caption(ui_.cmdSelect[MenuButton::PulseWidth], menu_text::PulseWidth);
    caption(ui_.lblMethod, menu_text::StableArc);
    // From now on button 7 steps the output cable, and the menu's prologue
    // recognises this method by that caption.
    caption(ui_.cmdSelect[MenuButton::VerticalMove], menu_text::OutputCable);
    ui_.lblCableOutLength.setVisible(true);
    run(ops_.MethodChanged);
    showPulseWidthLine();
    showPulseWidthTexts();
}

void MethodButtons::setUpPulseCurrent() {
    Instrument& s = ctx_.state;
    // Gain 1 reaches the board; the method itself then works at gain 0.
    s.Gain = 1;
    run(ops_.ApplyGain);
    s.OverlayOn = FlagTrue;
    s.OverlayShift = 0;
    s.Gain = 0;
    s.WaveBOffset = 0;
    s.Method = 3;
    caption(ui_.cmdSelect[MenuButton::PulseWidth], menu_text::TrigDelay);
    caption(ui_.cmdSelect[MenuButton::WaveB], menu_text::XAxis);
    caption(ui_.lblMethod, menu_text::PulseCurrent);
    caption(ui_.cmdSelect[MenuButton::VerticalMove], menu_text::WaveVerticalMove);
    ui_.lblCableOutLength.setVisible(false);
    // The pulse-current method always starts at velocity 160, and the label is set to the same
    // value directly.
    s.Velocity = 160;
    ui_.lblwavespeed.setCaption("160");
    ui_.lblPulseWidth.setVisible(false);
    ui_.lblwavespeedname[2].setVisible(false);
    ui_.picmain.clear();
    run(ops_.MethodChanged);
}

// Loops while wave A's tag reads "stop" and lets events run. After PreviousShotWaitMs it writes
// "OK" itself, which ends the loop. It idles only while the tag still reads "stop".
void MethodButtons::waitForPreviousShot() {
    form::Control& waveA = ui_.cmdSelect[MenuButton::WaveA];
    const std::uint32_t start = ctx_.loop.tickCount();
    while (waveA.tag() == "stop") {
        ctx_.loop.doEvents();
        // The unsigned difference survives a tick-counter wrap: a start of 0xFFFFFF00 and a
        // current count of 0x00000100 give 512 ms.
        if (static_cast<std::uint32_t>(ctx_.loop.tickCount() - start) >= PreviousShotWaitMs)
            waveA.setTag("OK");
        else if (waveA.tag() == "stop")
            ctx_.loop.idle();
    }
}

bool MethodButtons::sendCaptureCommand() {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;
    // Method 3 clears wave B before every capture command.
    if (s.Method == 3) std::fill_n(s.WaveB.begin(), TraceSamples, 0);
    const CaptureCommand command = captureCommandOf(s.Method);
    // A wave file of another method carries no capture command: the board is
    // armed, but the panel controller is not asked to fire.
    if (command.code == 0) return true;
    form::Control& indicator = ui_.cmdSelect[MenuButton::TriggerMode];
    indicator.setBackColor(IndicatorCapturing);
    indicator.setCaption(inLanguage(screen, command.indicator));
    // A failed write is logged and reported so that CaptureWaveA can show the message box.
    if (ctx_.serial.SendPanelCommand(command.code)) return true;
    if (ctx_.log)
        ctx_.log("capture command not sent: the panel controller's serial port is not usable");
    return false;
}

void MethodButtons::CaptureWaveA() {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;

    ui_.TimerFault.setTag("stop");
    ui_.cmdSelect[MenuButton::TriggerMode].setBackColor(IndicatorCapturing);
    waitForPreviousShot();
    s.T1 = 0;

    // Methods 1 and 2 get the floor again because it depends on RangeIndex, which may have changed
    // since the method was set; method 3 keeps its gain.
    if (s.Method == 1 || s.Method == 2) GainFloor(s);
    ui_.lblVolDiv.setCaption(std::to_string(s.Gain));
    run(ops_.ShowGainBar);

    run(ops_.ArmAcquisition);
    s.SampleInterval = 12.5;

    // The direction keys are hidden during capture; cmdRun is shown only in method 2 and the
    // difference button only in method 1.
    for (form::Control* key :
         {&ui_.cmdUp, &ui_.cmdDown, &ui_.cmdLeft, &ui_.cmdRight, &ui_.cmdStopLineMove})
        key->setVisible(false);
    ui_.cmdRun.setVisible(s.Method == 2);
    ui_.cmdSelect[MenuButton::Difference].setVisible(s.Method == 1);

    // When the command cannot be sent, the capture pass is skipped and the operator sees the
    // no-controller message. A method without a command still runs the pass, because
    // sendCaptureCommand returns true for it.
    if (!sendCaptureCommand()) {
        ctx_.boxes.show(inLanguage(screen, menu_text::NoPanelController), ApplicationTitle);
        return;
    }
    run(ops_.CapturePass);
}

void MethodButtons::copyWaveAToB() {
    Instrument& s = ctx_.state;
    std::copy_n(s.WaveA.begin(), TraceSamples, s.WaveB.begin());
}

void MethodButtons::HoldWaveB() {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;
    HideSideKeys(screen);

    // Method 3 does not toggle: each press copies A into B as the overlay and shows the left-right
    // keys. MoveStep is 2*sWidth/800+1, so a width of 800 gives 3 and 1600 gives 5.
    if (s.Method == 3) {
        ui_.cmdSelect[MenuButton::Difference].setVisible(false);
        s.OverlayOn = FlagTrue;
        s.WaitingTrig = false;
        s.WaveBShown = FlagTrue;
        copyWaveAToB();
        caption(ui_.cmdSelect[MenuButton::WaveB], menu_text::XAxis);
        ShowLeftRightKeys(screen);
        s.MoveStep = static_cast<std::int16_t>(2 * s.sWidth / 800 + 1);
        run(ops_.Drawing);
        return;
    }

    // WaveBStep alternates between 1 and 2: a value above 1 resets to 0 before the increment, so 2
    // becomes 1 and 1 becomes 2. Step 1 holds B and step 2 releases it.
    if (s.WaveBStep > 1) s.WaveBStep = 0;
    s.WaveBStep = static_cast<std::int16_t>(s.WaveBStep + 1);
    if (s.WaveBStep == 1) {
        caption(ui_.cmdSelect[MenuButton::WaveB], menu_text::ClearB);
        s.WaveBShown = FlagTrue;
    } else {
        if (s.MoveStep == 0) s.MoveStep = 1;
        caption(ui_.cmdSelect[MenuButton::WaveB], menu_text::WaveB);
        s.WaveBShown = FlagFalse;
    }
    // Wave A is copied at both steps, so a release also overwrites B with the current trace.
    copyWaveAToB();
    run(ops_.Drawing);
}

void MethodButtons::SubtractWaveB() {
    Instrument& s = ctx_.state;
    s.WaitingTrig = false;
    ctx_.loop.sleep(DifferencePauseMs);
    // Acts only in method 1 with wave B shown and DiffReady set, and it clears DiffReady, so a
    // second press only redraws.
    if (s.Method == 1 && s.WaveBShown != FlagFalse && s.DiffReady) {
        s.DiffReady = false;
        // Each sample from 6 to 100 becomes A - B + A[1]. With A[1] = 2048, A = 2100 and B = 2090,
        // the sample becomes 2058.
        const std::int32_t level = s.WaveA[1];
        for (int i = DifferenceFirst; i <= DifferenceLast; ++i) {
            const auto k = static_cast<std::size_t>(i);
            s.WaveA[k] = s.WaveA[k] - s.WaveB[k] + level;
        }
        run(ops_.Drawing);
    }
    run(ops_.Drawing);
}

}  // namespace korvan::app
