/*
 * Clears the main trace area and a second surface, then draws the wave and, depending on Method
 * (1, 2 or 3), a black second trace, the level lines and the trigger indicators, and finally shows
 * how long the drawing took. drawTrace stores the baseline in the state and hands each segment
 * from forEachTraceSegment to both surfaces, and setForeColor keeps their pen colours alike. For
 * any other Method value only the clearing and the timing happen, and the level lines stay as they
 * were.
 */
#include "display/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "core/menu_texts.h"
#include "core/preprocess.h"
#include "core/saturate.h"
#include "core/trace_geometry.h"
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
// This is the highest index the shifted overlay copy reads.
constexpr std::size_t OverlayLastIndex = OverlaySamples - 1;

// "###0.00": at least one digit before the point, two after.
std::string secondsText(float seconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(seconds));
    return buffer;
}

}  // namespace

// ui_ is taken from screen.ui() once, at construction.
TraceDrawing::TraceDrawing(Instrument& state, MainScreen& screen, form::EventLoop& loop)
    : s_(state), screen_(screen), ui_(screen.ui()), loop_(loop) {}

void TraceDrawing::connect() {
    // The handler captures this, so the object must outlive Picture2's key events.
    ui_.Picture2.onKeyDown = [this](int keyCode) { Picture2_KeyDown(keyCode); };
}

void TraceDrawing::DrawMain() {
    Drawing(ui_.picmain, ui_.pic, s_.WaveA, false);
}

void TraceDrawing::Picture2_KeyDown(int keyCode) {
    form::Surface& picmain = ui_.picmain;
    // The key code is compared with upper-case letters, and every other key is ignored.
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
    // The start time is read before the surfaces are cleared, so the shown time includes the
    // clearing.
    const auto started = static_cast<float>(loop_.timeOfDay());
    const int step = traceStep(s_.sWidth, isPreview);
    form::Surface& picmain = ui_.picmain;
    Instrument::Wave& waveB = s_.WaveB;

    picmain.clear();
    subPic.clear();
    // Sample 0 is overwritten with sample 1 in the caller's array and in WaveB, but only when
    // there are at least two samples.
    if (myDispData.size() > 1) myDispData[0] = myDispData[1];
    if (waveB.size() > 1) waveB[0] = waveB[1];
    // Read after the copy, the baseline equals sample 1; an empty array gives 0.
    const std::int32_t firstA = myDispData.empty() ? 0 : myDispData[0];
    const std::int32_t firstB = waveB.empty() ? 0 : waveB[0];

    if (s_.Method == 1) {
        showTrigIndicator();
        setForeColor(subPic, TraceRed);
        drawTrace(subPic, {myDispData, firstA, 0}, step);
        showTriggerStatus(screen_, menu_text::NormalTrig.chinese);
        if (s_.WaveBShown != 0) {
            setForeColor(subPic, TraceBlack);
            // The sum is taken in 64 bits, so WaveBOffset plus the first sample cannot overflow.
            drawTrace(subPic, {waveB, std::int64_t{s_.WaveBOffset} + firstB, 0}, step);
        }
    } else if (s_.Method == 2) {
        showTrigIndicator();
        if (s_.WaveBShown == FlagTrue) {
            // Both traces start from a common first level; the arrays keep the change.
            raiseToCommonFirstLevel(myDispData, waveB);
            setForeColor(subPic, TraceRed);
            // The baseline is read again because raiseToCommonFirstLevel may have changed sample
            // 0.
            drawTrace(subPic, {myDispData, myDispData.empty() ? 0 : myDispData[0], 0}, step);
            showTriggerStatus(screen_, menu_text::Triggered);
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic,
                      {waveB, std::int64_t{s_.WaveBOffset} + (waveB.empty() ? 0 : waveB[0]), 0},
                      step);
        } else {
            // Without a held wave B, this method draws its only trace in black.
            setForeColor(subPic, TraceBlack);
            drawTrace(subPic, {myDispData, firstA, 0}, step);
            showTriggerStatus(screen_, menu_text::Triggered);
        }
    }

    // Only method 3 places level lines, and methods 1 and 2 hide them.
    if (s_.Method == 3) {
        placeLevelLines(myDispData);
    } else if (s_.Method == 1 || s_.Method == 2) {
        hideLevelLines();
    }

    if (s_.Method == 3) {
        showTrigIndicator();
        setForeColor(subPic, TraceRed);
        // The offset is TrigDelay, so the sample drawn at x = i + 1 is data[i + TrigDelay].
        drawTrace(subPic, {myDispData, firstA, s_.TrigDelay}, step);
        // The overlay needs at least OverlaySamples in WaveB; otherwise only the red trace is
        // drawn.
        if (s_.OverlayOn != 0 && waveB.size() >= OverlaySamples) {
            // The overlay's baseline comes from wave A's first level plus WaveBOffset, not from
            // wave B.
            const std::int64_t overlayBaseline = std::int64_t{s_.WaveBOffset} + firstA;
            // The shift adds TrigDelay to OverlayShift, so 100 and 20 give 120.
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
    // The baseline of the trace drawn last is kept, clamped to 32 bits.
    s_.TraceBaseline = clampToInt32(trace.baseline);
    // When subPic is picmain itself, each segment is drawn once, not twice.
    const bool twoSurfaces = &subPic != &picmain;
    forEachTraceSegment(trace.data, trace.baseline, trace.offset, step, s_.sWidth,
                        [&](const TraceSegment& s) {
                            picmain.line(s.x1, s.y1, s.x2, s.y2);
                            if (twoSurfaces) subPic.line(s.x1, s.y1, s.x2, s.y2);
                        });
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
    // The lines are indexed from 1 to LevelLines.
    for (int j = 1; j <= LevelLines; ++j) {
        ui_.Line4[j].setVisible(true);
        ui_.Line9[j].setVisible(true);
    }
    ui_.Line4[LevelMiddle].setBorderColor(MiddleLevelRed);
    ui_.Line9[LevelMiddle].setBorderColor(MiddleLevelRed);

    const form::Surface& picmain = ui_.picmain;
    const form::Surface& picZoom = ui_.picZoom;
    // After Drawing's copy, sample 1 equals sample 0; fewer than two samples give 0.
    const double sample1 = data.size() > 1 ? data[1] : 0;
    for (int j = 1; j <= LevelLines; ++j) {
        const double y = levelLineY(sample1, j);
        form::LineObject& level = ui_.Line4[j];
        // Each level is a horizontal line across the full scaled width of its own surface, at the
        // same y on both surfaces.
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
