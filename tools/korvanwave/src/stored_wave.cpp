/*
 * Loads a wave file through the wavefile reader into a StoredWave, says in words what stops a
 * readable file from being measured, and gives the range and traces the tools show. loadStoredWave
 * counts the file's columns, reads the header, checks the count, and then reads the samples. The
 * first failure becomes a single error naming the file and, when known, the line. The commands and
 * the picture call shownRange and shownTraces on headers that have passed measurementProblems.
 */
#include "stored_wave.h"

#include <cmath>

#include "core/range_steps.h"
#include "core/trace_geometry.h"
#include "wavefile/align_pulse_start.h"
#include "wavefile/wave_reader.h"

namespace korvan::wavetool {

namespace wf = wavefile;

namespace {

// A read shows a stored range below the shortest one over this range.
constexpr std::int32_t RangeAfterLoad = 400;

bool positiveNumber(double v) {
    return std::isfinite(v) && v > 0;
}

}  // namespace

LoadedWave loadStoredWave(const std::filesystem::path& path) {
    LoadedWave loaded;
    std::error_code ec;
    // The error_code swallows any failure of the folder test, so an unreadable path falls through
    // to the reader's own message.
    if (std::filesystem::is_directory(path, ec)) {
        loaded.error = path.string() + ": is a folder, not a wave file";
        return loaded;
    }
    const int columns = wf::CountFileColumns(path);
    StoredWave wave{path, {}, columns};
    wf::WaveFileReader reader{path};
    wf::ReadResult result = reader.readHeader(wave.record.header);
    // No countable second line means the file ends within two lines: the
    // reader's own account of where it ends says more than a count of 0.
    const int readAs = columns == 0 ? wf::ColumnsWithSpareWord : columns;
    // The count is checked only after a good header, so a header failure's message comes first.
    if (result.ok() && readAs != wf::ColumnsWithSpareWord &&
        readAs != wf::ColumnsWithoutSpareWord) {
        loaded.error = path.string() + ": line 2: " + std::to_string(columns) +
                       " fields; the sample lines of a wave file have 2 or 3";
        return loaded;
    }
    if (result.ok()) result = reader.readSamples(wf::SampleLines, readAs, wave.record);
    if (!result.ok()) {
        loaded.error = path.string() + ": ";
        if (result.line != 0) loaded.error += "line " + std::to_string(result.line) + ": ";
        loaded.error += result.message;
        return loaded;
    }
    // The wave is set only on success, and error stays empty then.
    loaded.wave = std::move(wave);
    return loaded;
}

// Each test adds its own line, so a file can list several problems. The trace width is asked for
// only when velocity and interval are both positive numbers, so traceWidth never sees a bad value
// from here.
std::vector<std::string> measurementProblems(const wf::WaveHeader& header) {
    std::vector<std::string> problems;
    if (!wf::isReadableMethod(header.Method))
        problems.push_back("method " + std::to_string(header.Method) +
                           " is not one of the instrument's methods (1..4)");
    if (!positiveNumber(header.Velocity))
        problems.push_back("the velocity is not a positive number");
    if (!positiveNumber(header.SampleInterval))
        problems.push_back("the sample interval is not a positive number");
    std::int32_t width = 0;
    if (positiveNumber(header.Velocity) && positiveNumber(header.SampleInterval) &&
        (!app::traceWidth(header.Velocity, shownRange(header), header.SampleInterval, width) ||
         width <= 0))
        problems.push_back("the range and velocity give no trace width to show");
    return problems;
}

std::int32_t shownRange(const wf::WaveHeader& header) {
    // A stored range below kShortestRange, 0 for example, is shown over 400 m. Ranges at or above
    // it are kept as they are.
    return header.LScope < app::kShortestRange ? RangeAfterLoad : header.LScope;
}

ShownTraces shownTraces(const wf::WaveRecord& record) {
    ShownTraces shown{record.WaveA, record.WaveB};
    // The traces are aligned on copies first. Then sample 0 takes sample 1's value for each wave
    // with more than one sample, so it copies the aligned sample 1.
    wf::AlignPulseStart(record.header.Method, shown.waveA, shown.waveB);
    for (wf::Wave* wave : {&shown.waveA, &shown.waveB})
        if (wave->size() > 1) (*wave)[0] = (*wave)[1];
    return shown;
}

std::string methodName(std::int16_t method) {
    switch (method) {
        case 1:
            return "low-voltage pulse";
        case 2:
            return "stable arc";
        case 3:
            return "pulse current";
        default:
            // Unknown method numbers are named by their number.
            return "method " + std::to_string(method);
    }
}

}  // namespace korvan::wavetool
