#pragma once
// The automatic fault search on one trace, without the screen: the search
// window from the range, the strongest deviation in it, the kind of fault by
// its sign and the walk back from that peak to where the reflection starts.
// When that reflection turns out to be the launch itself (its trailing edge
// or its slow tail at the window start), a second look finds the echo behind
// it as the strongest sudden change. FindFault (display/find_fault.h) shows
// what this finds.
//
// The search keeps the instrument's integer arithmetic on purpose: the slopes
// are 16-bit sums rounded at every step, the histogram spans -500..500. The
// peak and the onset are sample indexes that reach the end of the recording,
// so a long cable's echo is found wherever it lies. The window ends at the
// recording's last sample, the slopes at the slope array's last entry.
// Whatever is left that the types cannot hold (an index before the trace, a
// slope outside the histogram), and a velocity or sample interval of 0, ends
// the search as a failure instead of reading or writing outside the data,
// which is what the operator's "Failure" word reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/trace_geometry.h"

namespace korvan::app {

enum class FaultKind { Short, Open };

enum class SearchEnd {
    // The pulse-current method has no automatic search.
    NotRun,
    // An arithmetic or index fault ended the search.
    Failed,
    // The abort flag was set at one of the check points.
    Stopped,
    // The reflection starts too close to the window start to be told apart from it.
    NoFind,
    Found,
};

struct FaultSearchInput {
    std::span<const std::int32_t> waveA;
    std::span<const std::int32_t> waveB;
    // MethodStep: 0 low-voltage pulse, 1 stable arc, 2 pulse current.
    std::int16_t methodStep = 0;
    // WaveBShown is not 0: in the stable-arc method wave B is then the reference.
    bool waveBShown = false;
    std::int32_t lScope = 0;
    double velocity = 0;
    double sampleInterval = 0;
    // Caption of lblPulseWidth ("200ns", "1us"): the pulse width in ns with
    // its unit; a fifth of it, as samples, moves the window start.
    std::string_view pulseWidthCaption;
    float cursorMinX = 0;
    // The abort flag (TimerFault's tag reads "stop"), honoured after the peak
    // search and during the walk back. The search does not yield to the event
    // loop, so the flag cannot change while it runs.
    bool stopRequested = false;
};

struct FaultSearchResult {
    SearchEnd end = SearchEnd::NotRun;
    // The window start, once the window was computed: the end cursor is put
    // there before the peak search.
    std::optional<double> windowStart;
    // The kind, once the peak was classified.
    std::optional<FaultKind> kind;
    std::int32_t peak = 0;
    // The last sample before the reflection (Found and NoFind).
    std::int32_t onset = 0;
};

// The last sample of a recording, the last one the widest screen draws: a
// capture writes indexes 0..65535 of the wave arrays; their last index, 65536,
// holds no sample.
inline constexpr std::int32_t RecordingLastSample = MaxTraceWidth - 1;
// Number of samples of the slope array; indexes 0..SlopeLength - 1.
inline constexpr std::int32_t SlopeLength = 65526;
// Histogram of slope values, indexes -HistogramLimit..HistogramLimit.
inline constexpr std::int32_t HistogramLimit = 500;
// The typical slope is the most frequent one in -TypicalSlopeLimit..TypicalSlopeLimit.
inline constexpr std::int32_t TypicalSlopeLimit = 128;
// The onset must lie this many samples after the window start to count.
inline constexpr double MinimumOnsetDistance = 12;

FaultSearchResult searchFault(const FaultSearchInput& in);

// The slope that is taken as the trace's own when no slope of the window
// lies in the typical range: a flat trace, so a window of steep slopes alone
// walks back to its start and finds nothing.
inline constexpr std::int16_t UndefinedTypicalSlope = 0;

}  // namespace korvan::app
