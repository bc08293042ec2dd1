#include "display/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "core/menu_texts.h"
#include "core/preprocess.h"
#include "core/saturate.h"
#include "core/trigger_status.h"

namespace korvan::app {

namespace {

constexpr form::Color TraceRed = form::colors::Red;
constexpr form::Color TraceBlack = form::colors::Black;
constexpr form::Color IndicatorBack = form::colors::Cream;
constexpr form::Color MiddleLevelRed = form::colors::Red;

// The overlay copy of the pulse-current method covers samples 0..65535; a
// shifted read beyond the last of them repeats it.
constexpr std::size_t OverlaySamples = preprocess::ChannelSamples;
constexpr std::size_t OverlayLastIndex = OverlaySamples - 1;

// Level lines of the pulse-current method: seven lines 12 trace units apart
// around 120 - sample 1, the fourth (middle) one red.
constexpr int LevelLines = 7;
constexpr int LevelMiddle = 4;
constexpr double LevelTop = 120;
constexpr double LevelSpacing = 12;

// Adds delta to every sample; a sum a 32-bit sample cannot hold saturates
// instead of wrapping (a hostile wave file must not flip a trace).
void raise(Instrument::Wave& wave, std::int64_t delta) {
    for (auto& v : wave) v = clampToInt32(v + delta);
}

// "###0.00": at least one digit before the point, two after.
std::string secondsText(float seconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(seconds));
    return buffer;
}

}  // namespace

std::int16_t traceStep(std::int32_t sWidth, bool isPreview) {
    const double quotient = isPreview ? static_cast<double>(sWidth) / 480.0 * 5.0
                                      : static_cast<double>(sWidth) / 1000.0;
    // The default floating-point environment rounds to nearest, halves to even.
    const double rounded = std::nearbyint(quotient);
    return static_cast<std::int16_t>(std::clamp(rounded, 1.0, 32767.0));
}

TraceDrawing::TraceDrawing(Instrument& state, MainScreen& screen, form::EventLoop& loop)
    : s_(state), screen_(screen), ui_(screen.ui()), loop_(loop) {}

void TraceDrawing::connect() {
    ui_.Picture2.onKeyDown = [this](int keyCode) { Picture2_KeyDown(keyCode); };
}

void TraceDrawing::DrawMain() {
    Drawing(ui_.picmain, ui_.pic, s_.WaveA, false);
}

void TraceDrawing::Picture2_KeyDown(int keyCode) {
    form::Surface& picmain = ui_.picmain;
    switch (keyCode) {
        case 'Z':
            picmain.setBackColor(form::colors::White);
            break;
        case 'X':
            picmain.setBackColor(form::colors::Green);
            break;
        case 'C':
            picmain.setBackColor(form::colors::Red);
            break;
        default:
            break;
    }
}

void TraceDrawing::Drawing(form::Surface& /*myPic*/, form::Surface& subPic,
                           Instrument::Wave& myDispData, bool isPreview) {
    const auto started = static_cast<float>(loop_.timeOfDay());
    const int step = traceStep(s_.sWidth, isPreview);
    form::Surface& picmain = ui_.picmain;
    Instrument::Wave& waveB = s_.WaveB;

    picmain.clear();
    subPic.clear();
    if (myDispData.size() > 1) myDispData[0] = myDispData[1];
    if (waveB.size() > 1) waveB[0] = waveB[1];
    const std::int32_t firstA = myDispData.empty() ? 0 : myDispData[0];
    const std::int32_t firstB = waveB.empty() ? 0 : waveB[0];

    if (s_.Method == 1) {
        showTrigIndicator();
        setForeColor(subPic, TraceRed);
        drawTrace(subPic, {myDispData, firstA, 0}, step);
        showTriggerStatus(screen_, menu_text::NormalTrig.chinese);
        if (s_.WaveBShown != 0) {
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic, {waveB, std::int64_t{s_.WaveBOffset} + firstB, 0}, step);
        }
    } else if (s_.Method == 2) {
        showTrigIndicator();
        if (s_.WaveBShown == FlagTrue) {
            // Both traces start from a common first level; the arrays keep the change.
            const std::int64_t a = firstA, b = firstB;
            if (a < b) raise(myDispData, b - a);
            setForeColor(subPic, TraceRed);
            drawTrace(subPic, {myDispData, myDispData.empty() ? 0 : myDispData[0], 0}, step);
            showTriggerStatus(screen_, menu_text::Triggered);
            if (a >= b) raise(waveB, a - b);
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic,
                      {waveB, std::int64_t{s_.WaveBOffset} + (waveB.empty() ? 0 : waveB[0]), 0},
                      step);
        } else {
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic, {myDispData, firstA, 0}, step);
            showTriggerStatus(screen_, menu_text::Triggered);
        }
    }

    if (s_.Method == 3) {
        placeLevelLines(myDispData);
    } else if (s_.Method == 1 || s_.Method == 2) {
        hideLevelLines();
    }

    if (s_.Method == 3) {
        showTrigIndicator();
        setForeColor(subPic, TraceRed);
        drawTrace(subPic, {myDispData, firstA, s_.TrigDelay}, step);
        if (s_.OverlayOn != 0 && waveB.size() >= OverlaySamples) {
            const std::int64_t overlayBaseline = std::int64_t{s_.WaveBOffset} + firstA;
            preprocess::shiftedCopy(myDispData, std::span(waveB).first(OverlaySamples),
                                    std::int64_t{s_.OverlayShift} + s_.TrigDelay, OverlayLastIndex);
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic, {waveB, overlayBaseline, 0}, step);
        }
    }

    const float elapsed = static_cast<float>(loop_.timeOfDay()) - started;
    ui_.lblTimer.setCaption(menu_text::DrawingTime + secondsText(elapsed));
}

void TraceDrawing::drawTrace(form::Surface& subPic, const Trace& trace, int step) {
    form::Surface& picmain = ui_.picmain;
    s_.TraceBaseline = clampToInt32(trace.baseline);
    const auto lastIndex = static_cast<std::int64_t>(trace.data.size()) - 1;
    // i runs 3, 3 + step, ... up to sWidth - 1, and only while both samples of
    // the segment, data[i + offset] and data[i + step + offset], exist.
    const std::int64_t lastI =
        std::min<std::int64_t>(std::int64_t{s_.sWidth} - 1, lastIndex - step - trace.offset);
    std::int64_t i = 3;
    if (i + trace.offset < 0) {
        // A negative delay: keep the points on the same grid, starting at the first sample there
        // is.
        const std::int64_t missing = -(i + trace.offset);
        i += (missing + step - 1) / step * step;
    }
    const bool twoSurfaces = &subPic != &picmain;
    for (; i <= lastI; i += step) {
        const auto from = static_cast<std::size_t>(i + trace.offset);
        const auto to = from + static_cast<std::size_t>(step);
        const double x1 = static_cast<double>(i + 1);
        const double x2 = static_cast<double>(i + step + 1);
        const double y1 = static_cast<double>(trace.baseline - trace.data[from]);
        const double y2 = static_cast<double>(trace.baseline - trace.data[to]);
        picmain.line(x1, y1, x2, y2);
        if (twoSurfaces) subPic.line(x1, y1, x2, y2);
    }
}

void TraceDrawing::setForeColor(form::Surface& subPic, form::Color color) {
    ui_.picmain.setForeColor(color);
    subPic.setForeColor(color);
}

void TraceDrawing::showTrigIndicator() {
    form::Control& indicator = ui_.cmdSelect[MenuButton::TriggerMode];
    indicator.setBackColor(IndicatorBack);
    indicator.setCaption(inLanguage(screen_, menu_text::NormalTrig));
}

void TraceDrawing::placeLevelLines(const Instrument::Wave& data) {
    for (int j = 1; j <= LevelLines; ++j) {
        ui_.Line4[j].setVisible(true);
        ui_.Line9[j].setVisible(true);
    }
    ui_.Line4[LevelMiddle].setBorderColor(MiddleLevelRed);
    ui_.Line9[LevelMiddle].setBorderColor(MiddleLevelRed);

    const form::Surface& picmain = ui_.picmain;
    const form::Surface& picZoom = ui_.picZoom;
    const double sample1 = data.size() > 1 ? data[1] : 0;
    for (int j = 1; j <= LevelLines; ++j) {
        const double y = LevelTop - sample1 + LevelSpacing * (LevelMiddle - j);
        form::LineObject& level = ui_.Line4[j];
        level.setPoints(picmain.scaleLeft(), y, picmain.scaleLeft() + picmain.scaleWidth(), y);
        level.setDrawMode(form::DrawMode::CopyPen);
        form::LineObject& zoomLevel = ui_.Line9[j];
        zoomLevel.setPoints(picZoom.scaleLeft(), y, picZoom.scaleLeft() + picZoom.scaleWidth(), y);
        zoomLevel.setDrawMode(form::DrawMode::CopyPen);
    }
}

void TraceDrawing::hideLevelLines() {
    for (int j = 1; j <= LevelLines; ++j) {
        ui_.Line4[j].setVisible(false);
        ui_.Line9[j].setVisible(false);
    }
}

}  // namespace korvan::app
