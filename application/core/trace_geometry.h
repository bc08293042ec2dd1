#pragma once
// Where a trace lands on the trace area, without the screen: the user scale of
// the area, how many samples one drawn segment spans, the width a stored
// measurement is shown over and the segments of one trace. The instrument's
// drawing and the offline tools draw through these same rules, so a stored
// trace looks the same wherever it is drawn.

#include <algorithm>
#include <cstdint>
#include <span>

namespace korvan::app {

// The trace area's user scale: x from 0 to sWidth, y from TraceScaleTop at the
// top to TraceScaleBottom at the bottom; a trace at its own first level runs
// along y = 0, the middle.
inline constexpr double TraceScaleTop = 128;
inline constexpr double TraceScaleBottom = -128;

// The start cursor's first place, and its left limit, relative to the
// scale's left edge. A stored trace has its pulse start aligned to the home
// place, so distances read with the start cursor at home run from the launch.
inline constexpr double StartCursorHome = 11;
inline constexpr double StartCursorMargin = 10;

// Samples between two drawn points: sWidth / 1000 (at least 1) on the main
// display, sWidth / 480 x 5 for the browser preview; halves go to the even
// neighbour. Never below 1, so a tiny preview width cannot stall the loop.
std::int16_t traceStep(std::int32_t sWidth, bool isPreview);

// The sample interval the width's factor is counted in: a capture without
// interpolation takes one sample every 12.5 ns.
inline constexpr double NominalSampleInterval = 12.5;
// The widest screen: samples 0..65535, all that a capture fills and a wave
// file holds, drawn at x = 1..65536.
inline constexpr std::int32_t MaxTraceWidth = 65536;

// The samples across the trace area for a range: whole part of 300 / Velocity
// per metre at 12.5 ns a sample, scaled by 12.5 / SampleInterval so that the
// screen spans the same metres at 6.25 ns (twice the samples); halves of a
// sample go to the even neighbour. A width past the recording is limited to
// MaxTraceWidth. Nothing when the velocity or the interval is not a positive
// number or the width does not fit 32 bits (a file with such a header is
// taken as damaged). The range change,
// the file load, the browser's preview and korvanwave all take it from here.
bool traceWidth(double velocity, std::int32_t lScope, double sampleInterval, std::int32_t& sWidth);

// The pulse-current method's level lines 1..LevelLines: 12 trace units apart
// around 120 - sample 1, the middle one (LevelMiddle) red.
inline constexpr int LevelLines = 7;
inline constexpr int LevelMiddle = 4;
double levelLineY(double sample1, int line);

// The stable-arc method with wave B shown draws both traces from one first
// level: the trace that starts lower is raised to the other's sample 0. Sums a
// 32-bit sample cannot hold saturate instead of wrapping.
void raiseToCommonFirstLevel(std::span<std::int32_t> waveA, std::span<std::int32_t> waveB);

struct TraceSegment {
    double x1, y1, x2, y2;
};

// The segments of one trace: the point drawn at x = i + 1 is
// baseline - data[i + offset], for i = 3, 3 + step, ... up to sWidth - 1, and
// only while both samples of a segment exist. A negative offset keeps the
// points on the same grid and starts at the first sample there is.
template <typename OnSegment>
void forEachTraceSegment(std::span<const std::int32_t> data, std::int64_t baseline,
                         std::int64_t offset, int step, std::int32_t sWidth,
                         OnSegment&& onSegment) {
    if (step < 1) step = 1;
    const auto lastIndex = static_cast<std::int64_t>(data.size()) - 1;
    const std::int64_t lastI =
        std::min<std::int64_t>(std::int64_t{sWidth} - 1, lastIndex - step - offset);
    std::int64_t i = 3;
    if (i + offset < 0) {
        const std::int64_t missing = -(i + offset);
        i += (missing + step - 1) / step * step;
    }
    for (; i <= lastI; i += step) {
        const auto from = static_cast<std::size_t>(i + offset);
        const auto to = from + static_cast<std::size_t>(step);
        onSegment(TraceSegment{
            static_cast<double>(i + 1), static_cast<double>(baseline - data[from]),
            static_cast<double>(i + step + 1), static_cast<double>(baseline - data[to])});
    }
}

}  // namespace korvan::app
