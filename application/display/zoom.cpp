/*
 * Draws picZoom as 202 line segments of wave A, and of wave B when it is shown, around whichever
 * cursors are active, and moves the window over the trace area to follow a cursor. Each segment
 * joins two neighbouring samples plotted at a base level minus the sample, so the window shows how
 * far the trace moves from that level. Method 3 reads trace A TrigDelay samples further in and
 * colours the centre mark by cursor. In any method other than 1, 2 and 3 the window is cleared and
 * nothing is drawn.
 */
#include "display/zoom.h"

#include <cmath>

namespace korvan::app {

namespace {

// The window takes 202 samples starting 100 before the cursor, so the
// cursor's own sample lands one unit right of the centre mark.
constexpr int WindowSegments = 202;
constexpr int SamplesBeforeCursor = 100;

constexpr form::Color TraceA = form::colors::Red;
constexpr form::Color TraceB = form::colors::Black;
constexpr form::Color StartMark = form::colors::Red;
constexpr form::Color EndMark = form::colors::Blue;

// An index past the end gives 0, so a short or empty wave still yields a base level.
std::int32_t sampleOr0(const Wave& wave, std::size_t i) {
    return i < wave.size() ? wave[i] : 0;
}

}  // namespace

ZoomWindow::ZoomWindow(const Instrument& state, MainControls& ui) : s_(state), ui_(ui) {}

void ZoomWindow::centreOn(const form::LineObject& cursor) {
    const double centreTwips = ui_.picmain.toTwipsX(cursor.x1());
    // The cursor's x is converted to twips, the unit of picZoom's Left and Width, and the window's
    // left edge is set half a width before it.
    ui_.picZoom.setLeft(static_cast<int>(std::lround(centreTwips - ui_.picZoom.width() * 0.5)));
    const double middle = ui_.picZoom.scaleLeft() + ui_.picZoom.scaleWidth() * 0.5;
    ui_.lineZoomCenter.setX1(middle);
    ui_.lineZoomCenter.setX2(middle);
}

void ZoomWindow::drawWindow(const Wave& wave, std::int32_t cursor, std::int64_t base,
                            form::Color color, std::int64_t delay) {
    form::Surface& zoom = ui_.picZoom;
    zoom.setForeColor(color);
    const auto last = static_cast<std::int64_t>(wave.size()) - 1;
    for (int k = 0; k < WindowSegments; ++k) {
        // Segment k joins samples from and from + 1. With cursor 1000 and no delay, k = 0..201
        // covers samples 900..1102, drawn at x 1..203, and the cursor's sample is at x 101.
        const std::int64_t from = std::int64_t{cursor} + delay + k - SamplesBeforeCursor;
        // A segment that would need a sample before index 0 or past the last is skipped, which
        // leaves a gap. An empty wave has last = -1 and draws nothing.
        if (from < 0 || from + 1 > last) continue;
        const auto i = static_cast<std::size_t>(from);
        zoom.line(k + 1, static_cast<double>(base - wave[i]), k + 2,
                  static_cast<double>(base - wave[i + 1]));
    }
}

void ZoomWindow::DrawZoom() {
    ui_.picZoom.clear();
    ui_.pic.clear();
    const bool endActive = s_.EndCursorOn != 0;
    const bool startActive = s_.StartCursorOn != 0;
    // Trace A's base is its sample 2. In methods 1 and 2, wave B's base is its own sample 3 plus
    // WaveBOffset. In method 3 it is trace A's base plus the offset.
    const std::int64_t baseA = sampleOr0(s_.WaveA, 2);

    if (s_.Method == 1 || s_.Method == 2) {
        if (endActive) drawWindow(s_.WaveA, s_.T2, baseA, TraceA);
        if (startActive) drawWindow(s_.WaveA, s_.T1, baseA, TraceA);
        // Wave B is drawn only when WaveBShown equals FlagTrue, and around the same cursors as
        // trace A.
        if (s_.WaveBShown == FlagTrue) {
            const std::int64_t baseB = std::int64_t{s_.WaveBOffset} + sampleOr0(s_.WaveB, 3);
            if (endActive) drawWindow(s_.WaveB, s_.T2, baseB, TraceB);
            if (startActive) drawWindow(s_.WaveB, s_.T1, baseB, TraceB);
        }
    } else if (s_.Method == 3) {
        // The main area draws trace A from TrigDelay samples into the capture:
        // the window shows the same samples, those under the cursor. The
        // overlay copy in WaveB already carries the delay.
        const std::int64_t delay = s_.TrigDelay;
        if (endActive) {
            ui_.lineZoomCenter.setBorderColor(EndMark);
            drawWindow(s_.WaveA, s_.T2, baseA, TraceA, delay);
        }
        if (startActive) {
            // When both cursors are active, the start mark's colour is set last and stays.
            ui_.lineZoomCenter.setBorderColor(StartMark);
            drawWindow(s_.WaveA, s_.T1, baseA, TraceA, delay);
        }
        if (s_.WaveBShown == FlagTrue) {
            const std::int64_t baseB = std::int64_t{s_.WaveBOffset} + baseA;
            if (endActive) drawWindow(s_.WaveB, s_.T2, baseB, TraceB);
            if (startActive) drawWindow(s_.WaveB, s_.T1, baseB, TraceB);
        }
    }
}

}  // namespace korvan::app
