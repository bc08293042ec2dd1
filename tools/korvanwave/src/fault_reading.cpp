/*
 * Turns a stored header and its traces into metres and fault-search results. metresPerSample is
 * the single conversion the others build on. distanceAtCursor measures from StartCursorHome.
 * readFault fills the search input from the shown traces and, when the search finds a point, sets
 * the end cursor and its distance. The text functions format Distance and FaultReading for the
 * commands.
 */
#include "fault_reading.h"

#include <cmath>
#include <cstdio>

#include "core/range_steps.h"
#include "core/trace_geometry.h"

namespace korvan::wavetool {

namespace wf = wavefile;

// Velocity in m/us times interval in ns gives round-trip metres times 1000, and halving gives one
// way. For example, 160 × 10 / 2000 = 0.8 m.
double metresPerSample(const wf::WaveHeader& header) {
    return header.Velocity * header.SampleInterval / 2000;
}

// At 0.8 m per sample, x = home + 100 gives 80 m ± 0.4 m. A point left of home gives a negative
// distance.
Distance distanceAtCursor(double x, const wf::WaveHeader& header) {
    const double perSample = metresPerSample(header);
    return {(x - app::StartCursorHome) * perSample, perSample / 2};
}

Distance storedFaultDistance(const wf::WaveHeader& header) {
    return {header.FaultDistance, metresPerSample(header) / 2};
}

std::string distanceText(const Distance& d) {
    const double pm = std::fabs(d.plusMinus);
    // A ± of 0.4 gives 1 decimal, 0.04 gives 2, and 0.004 or anything smaller gives 3. fabs makes
    // a negative ± print as positive.
    const int decimals = pm >= 0.05 ? 1 : pm >= 0.005 ? 2 : 3;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*f m ± %.*f m", decimals, d.metres, decimals, pm);
    return buffer;
}

FaultReading readFault(const wf::WaveRecord& record) {
    const wf::WaveHeader& h = record.header;
    const ShownTraces shown = shownTraces(record);
    app::FaultSearchInput in;
    in.waveA = shown.waveA;
    in.waveB = shown.waveB;
    // The method buttons step MethodStep 0, 1, 2 alongside methods 1, 2, 3.
    in.methodStep = static_cast<std::int16_t>(h.Method - 1);
    in.waveBShown = h.WaveBShown;
    in.lScope = shownRange(h);
    in.velocity = h.Velocity;
    in.sampleInterval = h.SampleInterval;
    // The file keeps no pulse width: the range's own is the one it was taken with.
    const char* pulse = app::pulseWidthText(app::rangeIndexFor(in.lScope));
    // A range index with no pulse-width text gives an empty caption instead of a null pointer.
    in.pulseWidthCaption = pulse != nullptr ? pulse : "";
    in.cursorMinX = static_cast<float>(app::StartCursorMargin);

    const app::FaultSearchResult found = app::searchFault(in);
    FaultReading reading;
    reading.end = found.end;
    reading.kind = found.kind;
    if (found.end == app::SearchEnd::Found) {
        // The end cursor goes to the sample after the onset, on a whole sample.
        reading.endCursor = std::nearbyint(found.onset + 1.0);
        reading.distance = distanceAtCursor(reading.endCursor, h);
    }
    return reading;
}

std::string faultKindText(app::FaultKind kind) {
    // Every kind other than Short is reported as an open circuit.
    return kind == app::FaultKind::Short ? "short circuit" : "open circuit";
}

std::string faultText(const FaultReading& reading) {
    switch (reading.end) {
        case app::SearchEnd::NotRun:
            return "no automatic search in this method";
        case app::SearchEnd::Failed:
            return "the search failed on this trace";
        case app::SearchEnd::Stopped:
            return "the search was stopped";
        case app::SearchEnd::NoFind:
            return "no fault found";
        case app::SearchEnd::Found:
            break;
    }
    // Only Found reaches this line. It relies on the search having set kind for Found, and on
    // distance having been set in readFault.
    return faultKindText(*reading.kind) + " at " + distanceText(*reading.distance);
}

}  // namespace korvan::wavetool
