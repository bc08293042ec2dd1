#include "core/acquisition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/acquisition_gain.h"
#include "core/menu_button.h"
#include "core/menu_texts.h"
#include "core/preprocess.h"
#include "core/saturate.h"
#include "core/trace_geometry.h"
#include "core/trigger_status.h"
#include "core/velocity_text.h"

namespace korvan::app {

namespace {

namespace pp = preprocess;

// Board settings of every capture: sample clock code 8000 (12.5 ns), both
// channels, the generator clock, and trigger source 4, rising edge, level 200.
constexpr std::int32_t SampleClock = 8000;
constexpr std::int32_t AwgClock = 4;
constexpr std::int32_t TrigType = 2;
constexpr std::int32_t TrigLevel = 200;
constexpr std::int32_t TriggerPosition = 200;

constexpr double LongRangeInterval = 12.5;
constexpr double ShortRangeInterval = 6.25;

// The shift the alignment can use: c >= 10 reads from sample 0 on, and a
// larger c than this would leave no sample of the recording on the screen.
constexpr std::int64_t MaxShift = 65545;
// In the stable-arc method a new onset this close to the held one is kept.
constexpr std::int64_t ArcOnsetTolerance = 2;

constexpr form::Color CaptureDone = form::colors::Yellow;
constexpr form::Color KeyPressed = form::colors::Red;
constexpr form::Color KeyReleased = form::colors::Blue;

// The channel span the pre-processing works on: samples 0..65535 of a wave array.
std::span<std::int32_t> channel(Instrument::Wave& wave) {
    return std::span(wave).first(std::min(wave.size(), pp::ChannelSamples));
}

}  // namespace

Acquisition::Acquisition(Instrument& state, MainScreen& screen, tarnixio::Api& api,
                         form::EventLoop& loop, form::MessageBoxes& boxes, AcquisitionHooks hooks)
    : s_(state),
      screen_(screen),
      ui_(screen.ui()),
      api_(api),
      loop_(loop),
      boxes_(boxes),
      hooks_(std::move(hooks)),
      readOut_(state.RawBuf.size(), 0) {}

void Acquisition::connect() {
    ui_.TimerXin.onTimer = [this] { TimerXin_Timer(); };
    ui_.TimerFault.onTimer = [this] { TimerFault_Timer(); };
    ui_.Timerreflesh.onTimer = [this] { Timerreflesh_Timer(); };
    form::Control& run = ui_.cmdRun;
    run.onClick = [this] { cmdRun_Click(); };
    run.onMouseDown = [this](form::MouseButton, double, double) { cmdRun_MouseDown(); };
    run.onMouseUp = [this](form::MouseButton, double, double) { cmdRun_MouseUp(); };
}

void Acquisition::ArmAcquisition() {
    // The results are not looked at: a board that is missing or failing shows
    // as a missing or stale wave, and the trigger poll ends at once.
    api_.setDsoClk(SampleClock, 0);
    api_.setDsoRange(2, 0, 0);
    s_.TrigPos = TriggerPosition;
    api_.setDsoDepth(s_.MemDepth, TriggerPosition, s_.DevIndex);
    api_.setAwgClk(AwgClock, 0);
    api_.openDA(0);
    ApplyGain();
    // The calibrated offsets of the current attenuation replace the ones just written.
    api_.upDataOffset(SampleClock, 0);
    api_.setGND(s_.GndCh1, s_.GndCh2, s_.DevIndex);
    api_.setAC(s_.AcCh1, s_.AcCh2, 0);
    api_.setZoomRateHW(s_.DevIndex);
    api_.setDsoTrig(s_.TrigSource, TrigType, TrigLevel, s_.DevIndex);
    api_.runDso(s_.DevIndex);
    loop_.doEvents();
    if (s_.Method >= 1 && s_.Method <= 3) ui_.TimerXin.setInterval(TimerXinIntervalMs);
}

void Acquisition::RearmTrigger() {
    api_.setDsoTrig(s_.TrigSource, TrigType, TrigLevel, s_.DevIndex);
    api_.setZoomRate(s_.ZoomRate1, s_.ZoomRate2);
    api_.runDso(s_.DevIndex);
}

void Acquisition::ApplyGain() {
    if (const auto setting = gainSetting(s_.Gain)) {
        s_.ZoomRate1 = setting->zoomRate1;
        s_.ZoomRate2 = Channel2ZoomRate;
        api_.setZoomRate(s_.ZoomRate1, Channel2ZoomRate);
        api_.setOffset(setting->offsetCode1, Channel2OffsetCode, 0);
    }
    ui_.lblVolDiv.setCaption(std::to_string(s_.Gain));
    ShowGainBar(screen_, s_.Gain);
}

void Acquisition::MethodChanged() {
    if (s_.Method == 3) {
        s_.Gain = 0;
        ApplyGain();
    }
    if (hooks_.LoadCalibration) hooks_.LoadCalibration();
}

void Acquisition::CapturePass() {
    s_.WaitingTrig = true;
    showTriggerStatus(screen_, menu_text::WaitTrig.chinese);
    if (s_.NewData) {
        // An earlier pass read a wave and did not finish.
        s_.DiffReady = true;
        s_.NewData = false;
    }
    s_.NewData = false;
    const ShotResult shot = OnlyGetWave();
    if (shot == ShotResult::GivenUp) return;

    const std::optional<std::int64_t> shift = alignmentShift();
    if (!shift) {
        // Not drawable: the screen and WaveA keep the previous wave.
        s_.WaitingTrig = false;
        return;
    }
    std::span<std::int32_t> raw = channel(s_.WaveRaw);
    pp::shiftedCopy(raw, raw, *shift, pp::ChannelSamples - 1);
    std::copy(raw.begin(), raw.end(), s_.WaveA.begin());

    // The read may have changed the sample interval (12.5 ns on long ranges,
    // 6.25 ns interpolated on short ones): the screen keeps spanning the range.
    if (shot == ShotResult::Read) takeRangeWidth();
    if (hooks_.Drawing) hooks_.Drawing();
    showCaptureCount();
    ui_.cmdSelect[MenuButton::WaveA].setBackColor(CaptureDone);
    s_.WaitingTrig = false;
    s_.DiffReady = true;
    s_.NewData = false;
}

void Acquisition::showCaptureCount() {
    // The count stops at the largest 32-bit number rather than turning negative.
    if (s_.CaptureCount < INT32_MAX) ++s_.CaptureCount;
    ui_.lblnum.setCaption(CaptureCountPrefix + std::to_string(s_.CaptureCount));
}

std::optional<std::int64_t> Acquisition::alignmentShift() {
    if (s_.Method == 3) return 0;
    const std::span<const std::int32_t> raw = channel(s_.WaveRaw);
    const std::int32_t ref = raw[2];
    std::optional<std::int64_t> c;
    if (const auto onset = pp::findOnset(raw, ref)) c = static_cast<std::int64_t>(*onset) - 1;
    if (s_.Method == 2) {
        if (s_.WaveBShown == 0) {
            if (c) s_.ArcOnset = static_cast<std::int32_t>(*c);
        } else if (!c || std::llabs(*c - s_.ArcOnset) > ArcOnsetTolerance) {
            // With wave B held, the pulse stays where the held wave has it.
            c = s_.ArcOnset;
        }
    }
    // No onset at all (a flat recording, or no board and an all-zero buffer)
    // is as undrawable as an onset too early to move to index 11.
    if (!c || *c < pp::OnsetIndex || *c > MaxShift) return std::nullopt;
    return *c - pp::OnsetIndex;
}

ShotResult Acquisition::OnlyGetWave() {
    showTriggerStatus(screen_, menu_text::WaitTrig.chinese);
    for (;;) {
        // 1 is a trigger; -1 a board that cannot be read, which must not hang the wait.
        if (api_.isDsoTriged(s_.DevIndex) != 0) break;
        if (!s_.WaitingTrig) return ShotResult::GivenUp;
        loop_.doEvents();
    }
    if (api_.isDone(s_.DevIndex) == 1) return ShotResult::NotRead;

    readRecording();
    s_.NewData = true;
    s_.OverlayShift = 0;
    preprocessShot();
    s_.WaitingTrig = false;
    return ShotResult::Read;
}

void Acquisition::readRecording() {
    // Only where RawBuf was replaced by one of another size (never in a pass).
    if (readOut_.size() != s_.RawBuf.size()) readOut_.assign(s_.RawBuf.size(), 0);
    // The read-out is 2 x MemDepth + 8 bytes; a depth RawBuf cannot take is not read.
    const auto depth = static_cast<std::int64_t>(s_.MemDepth);
    if (depth <= 0 || 2 * depth + 8 > static_cast<std::int64_t>(s_.RawBuf.size())) return;
    if (api_.readDsoData(readOut_.data(), s_.MemDepth, s_.TrigPos, s_.DevIndex) == 1)
        std::swap(s_.RawBuf, readOut_);
}

void Acquisition::preprocessShot() {
    const pp::ShotBuffers buffers{channel(s_.Ch1Buf), channel(s_.Ch2Buf), channel(s_.InterpBuf)};
    switch (pp::channel1FromReadout(s_.RawBuf, s_.Method, s_.LScope, buffers)) {
        case pp::Treatment::Smoothed:
            s_.SampleInterval = LongRangeInterval;
            break;
        case pp::Treatment::Interpolated:
            s_.SampleInterval = ShortRangeInterval;
            break;
        case pp::Treatment::AsRead:
            break;
    }
    std::copy(buffers.ch1.begin(), buffers.ch1.end(), s_.WaveRaw.begin());
}

void Acquisition::cmdRun_Click() {
    if (!selects(s_.WorkSelect, MenuButton::WaveA)) return;
    ArmAcquisition();
    if (s_.Method == 2) {
        const bool sent = hooks_.SendPanelCommand && hooks_.SendPanelCommand(SingleShotCommand);
        if (!sent) {
            // The board stays armed and TimerXin's pass still runs; the shot
            // is not marked as pending, since no pulse was asked for.
            boxes_.show(inLanguage(screen_, menu_text::NoPanelController), screen_.form().title());
            return;
        }
    }
    ui_.cmdSelect[MenuButton::WaveA].setTag("stop");
}

void Acquisition::cmdRun_MouseDown() {
    ui_.cmdRun.setBackColor(KeyPressed);
}

void Acquisition::cmdRun_MouseUp() {
    ui_.cmdRun.setBackColor(KeyReleased);
}

void Acquisition::TimerXin_Timer() {
    ui_.TimerXin.setInterval(0);
    CapturePass();
    ui_.lblwavespeed.setCaption(velocityText(s_.Velocity));
    form::Timer& fault = ui_.TimerFault;
    fault.setTag("OK");
    fault.setInterval(TimerFaultIntervalMs);
}

void Acquisition::TimerFault_Timer() {
    ui_.TimerFault.setInterval(0);
    if (hooks_.FindFault) hooks_.FindFault();
    // Releases the wave-A button's wait for a search still to run.
    ui_.cmdSelect[MenuButton::WaveA].setTag("OK");
    loop_.doEvents();
}

void Acquisition::takeRangeWidth() {
    // No velocity or interval to count with gives an empty screen rather than a fault.
    if (!traceWidth(s_.Velocity, s_.LScope, s_.SampleInterval, s_.sWidth)) s_.sWidth = 0;
    ui_.picmain.setScale(0, TraceScaleTop, s_.sWidth, TraceScaleBottom);
}

void Acquisition::Timerreflesh_Timer() {
    ui_.lblcablelength.setCaption(std::to_string(s_.LScope));

    takeRangeWidth();
    form::Surface& picmain = ui_.picmain;
    s_.MoveStep = static_cast<std::int16_t>(
        std::clamp(std::floor(2.0 * s_.sWidth / 800.0) + 1, -32768.0, 32767.0));

    const double top = picmain.scaleTop();
    const double bottom = picmain.scaleTop() + picmain.scaleHeight();
    form::LineObject& start = ui_.Line1;
    start.setPoints(s_.Line1Old, top, s_.Line1Old, bottom);
    start.setDrawMode(form::DrawMode::CopyPen);
    s_.Line1Old = clampToInt32(std::nearbyint(start.x1()));
    form::LineObject& end = ui_.Line2;
    const double endX = 0.75 * s_.sWidth + s_.Line1Old;
    end.setPoints(endX, top, endX, bottom);
    end.setDrawMode(form::DrawMode::CopyPen);
    s_.Line2Old = clampToInt32(std::nearbyint(end.x1()));

    if (hooks_.Drawing) hooks_.Drawing();
    ui_.Timerreflesh.setInterval(0);
}

}  // namespace korvan::app
