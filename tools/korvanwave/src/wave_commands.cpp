/*
 * Implements korvanwave's text commands over files loaded by loadStoredWave: info as a table or
 * JSON, csv, find, check, diff, locate and velocity. The measuring commands go through
 * measurableWave, which prints the file's first problem to io.err and gives nothing. A bad file
 * then sets ExitBadFile, while the other files in a list still run. info and check accept any file
 * that loads. Results go to io.out, and diagnostics go to io.err prefixed with the program name.
 */
#include "wave_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "core/trace_geometry.h"
#include "display/fault_search.h"
#include "fault_reading.h"
#include "json_text.h"
#include "stored_wave.h"
#include "two_ended.h"
#include "velocity_from_length.h"

namespace korvan::wavetool {

namespace wf = wavefile;

namespace {

// 15 significant digits hide binary noise, so 0.1 prints as "0.1".
std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

std::string fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Labels are padded to 17 columns so the values line up. The fault distance carries its ± only
// when the header is measurable, because metresPerSample needs a positive velocity and interval.
// Otherwise the raw number is printed.
void infoTable(const StoredWave& wave, std::ostream& out) {
    const wf::WaveHeader& h = wave.record.header;
    const auto row = [&out](const char* name, const std::string& value) {
        char label[32];
        std::snprintf(label, sizeof label, "%-17s", name);
        out << label << value << '\n';
    };
    row("file", wave.path.string());
    row("method", std::to_string(h.Method) + " (" + methodName(h.Method) + ")");
    row("velocity", number(h.Velocity) + " m/us");
    row("range", std::to_string(h.LScope) + " m");
    row("trace baseline", std::to_string(h.TraceBaseline));
    row("fault distance", measurementProblems(h).empty() ? distanceText(storedFaultDistance(h))
                                                         : number(h.FaultDistance) + " m");
    row("sample interval", number(h.SampleInterval) + " ns");
    row("test date", h.TestDate);
    row("spare text", h.SpareText);
    row("wave B shown", h.WaveBShown ? "yes" : "no");
    row("spare flag", h.SpareFlag ? "yes" : "no");
    row("columns", std::to_string(wave.columns));
    row("spare word", std::to_string(wave.record.SpareWord));
}

// Keys follow the header's field names. Numbers go through jsonNumber, so NaN or infinity prints
// null, and the ± is null for a header that cannot be measured.
std::string infoJson(const StoredWave& wave) {
    const wf::WaveHeader& h = wave.record.header;
    std::string j = "{\"file\": " + jsonString(wave.path.string());
    j += ", \"Method\": " + std::to_string(h.Method);
    j += ", \"Velocity\": " + jsonNumber(h.Velocity);
    j += ", \"LScope\": " + std::to_string(h.LScope);
    j += ", \"TraceBaseline\": " + std::to_string(h.TraceBaseline);
    j += ", \"FaultDistance\": " + jsonNumber(h.FaultDistance);
    j += ", \"FaultDistancePlusMinus\": " + (measurementProblems(h).empty()
                                                 ? jsonNumber(storedFaultDistance(h).plusMinus)
                                                 : std::string("null"));
    j += ", \"SampleInterval\": " + jsonNumber(h.SampleInterval);
    j += ", \"TestDate\": " + jsonString(h.TestDate);
    j += ", \"SpareText\": " + jsonString(h.SpareText);
    j += std::string(", \"WaveBShown\": ") + (h.WaveBShown ? "true" : "false");
    j += std::string(", \"SpareFlag\": ") + (h.SpareFlag ? "true" : "false");
    j += ", \"columns\": " + std::to_string(wave.columns);
    j += ", \"SpareWord\": " + std::to_string(wave.record.SpareWord) + "}";
    return j;
}

// The two-way echo time of a file's fault: from the automatic search, or from
// the fault distance kept in the file (which the file's own velocity made
// from the cursors' time, so that velocity cancels out again).
std::optional<EchoTime> echoTime(const StoredWave& wave, bool stored, const char* end, Streams io) {
    const wf::WaveHeader& h = wave.record.header;
    const double halfSample = h.SampleInterval / 2;
    if (stored) {
        // The negated comparison also treats a NaN distance as none.
        if (!(h.FaultDistance > 0)) {
            io.err << "korvanwave: " << wave.path.string() << " (end " << end
                   << "): the file keeps no fault distance\n";
            return std::nullopt;
        }
        // Undoes the distance the file's velocity produced: 729.9 m at 160 m/us gives 2 × 729.9 /
        // 160 × 1000 = 9123.75 ns. The ± is half a sample interval in ns.
        return EchoTime{2 * h.FaultDistance / h.Velocity * 1000, halfSample};
    }
    const FaultReading reading = readFault(wave.record);
    if (reading.end != app::SearchEnd::Found) {
        io.err << "korvanwave: " << wave.path.string() << " (end " << end
               << "): " << faultText(reading) << "; --stored uses the file's fault distance\n";
        return std::nullopt;
    }
    // An end cursor 912 samples past home at 10 ns gives 9120 ns.
    return EchoTime{(reading.endCursor - app::StartCursorHome) * h.SampleInterval, halfSample};
}

}  // namespace

// Only the first of several measurement problems is printed, but any problem refuses the file.
std::optional<StoredWave> measurableWave(const std::filesystem::path& path, Streams io) {
    LoadedWave loaded = loadStoredWave(path);
    if (!loaded.wave) {
        io.err << "korvanwave: " << loaded.error << '\n';
        return std::nullopt;
    }
    const std::vector<std::string> problems = measurementProblems(loaded.wave->record.header);
    if (!problems.empty()) {
        io.err << "korvanwave: " << path.string() << ": " << problems.front() << '\n';
        return std::nullopt;
    }
    return std::move(loaded.wave);
}

// In JSON mode a file that fails to load still becomes an array element holding its error, and the
// loop goes on. Any such failure makes the result ExitBadFile. The first flag places the commas,
// and an empty list prints "[]".
int runInfo(Paths files, bool json, Streams io) {
    int status = ExitGood;
    bool first = true;
    if (json) io.out << "[";
    for (const std::filesystem::path& path : files) {
        LoadedWave loaded = loadStoredWave(path);
        if (!loaded.wave) {
            io.err << "korvanwave: " << loaded.error << '\n';
            status = ExitBadFile;
            if (json)
                io.out << (first ? "\n  " : ",\n  ") << "{\"file\": " << jsonString(path.string())
                       << ", \"error\": " << jsonString(loaded.error) << "}";
            // Cleared for error entries too, so the next element is preceded by a comma.
            first = false;
            continue;
        }
        if (json) {
            io.out << (first ? "\n  " : ",\n  ") << infoJson(*loaded.wave);
        } else {
            if (!first) io.out << '\n';
            infoTable(*loaded.wave, io.out);
        }
        first = false;
    }
    if (json) io.out << (first ? "]\n" : "\n]\n");
    return status;
}

// Writes samples 1..SampleLines and omits sample 0, which shownTraces made equal to sample 1. Time
// and distance are counted from StartCursorHome, so samples before home come out negative and
// sample home gives 0. The whole text is built first and written in one go.
int runCsv(const std::filesystem::path& file, Streams io) {
    const std::optional<StoredWave> wave = measurableWave(file, io);
    if (!wave) return ExitBadFile;
    const wf::WaveHeader& h = wave->record.header;
    const ShownTraces shown = shownTraces(wave->record);
    const double perSample = metresPerSample(h);
    // The ± is the same for every sample; it stays on each line so that no
    // distance goes out without it.
    char plusMinus[48];
    // Formatted once because the ± is the same for every sample.
    std::snprintf(plusMinus, sizeof plusMinus, "%.15g", perSample / 2);
    std::string text = "index,time_ns,distance_m,distance_plus_minus_m,wave_a,wave_b\n";
    char line[256];
    for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
        const double fromHome = static_cast<double>(k) - app::StartCursorHome;
        std::snprintf(line, sizeof line, "%zu,%.15g,%.15g,%s,%d,%d\n", k,
                      fromHome * h.SampleInterval, fromHome * perSample, plusMinus,
                      static_cast<int>(shown.waveA[k]), static_cast<int>(shown.waveB[k]));
        text += line;
    }
    io.out << text;
    return ExitGood;
}

int runFind(Paths files, Streams io) {
    int status = ExitGood;
    for (const std::filesystem::path& path : files) {
        const std::optional<StoredWave> wave = measurableWave(path, io);
        if (!wave) {
            status = ExitBadFile;
            continue;
        }
        // find prints every measurable file, whatever the search's outcome; only a file that
        // cannot be measured changes the status.
        io.out << path.string() << ": " << faultText(readFault(wave->record)) << '\n';
    }
    return status;
}

int runCheck(Paths files, Streams io) {
    int status = ExitGood;
    for (const std::filesystem::path& path : files) {
        LoadedWave loaded = loadStoredWave(path);
        std::vector<std::string> problems;
        // A load error already names the file. Measurement problems are prefixed with the path
        // here so both read alike on io.err.
        if (!loaded.wave)
            problems.push_back(loaded.error);
        else
            for (const std::string& p : measurementProblems(loaded.wave->record.header))
                problems.push_back(path.string() + ": " + p);
        if (problems.empty()) {
            io.out << path.string() << ": good\n";
            continue;
        }
        status = ExitBadFile;
        io.out << path.string() << ": bad\n";
        for (const std::string& p : problems) io.err << "korvanwave: " << p << '\n';
    }
    return status;
}

int runDiff(const std::filesystem::path& a, const std::filesystem::path& b, int tolerance,
            Streams io) {
    // Both files are loaded before either is rejected, so problems in both are reported.
    const std::optional<StoredWave> waveA = measurableWave(a, io);
    const std::optional<StoredWave> waveB = measurableWave(b, io);
    if (!waveA || !waveB) return ExitBadFile;
    const wf::WaveHeader& h = waveA->record.header;
    // Exact equality is required: with any other interval, the same sample index stands for a
    // different time in each file.
    if (h.SampleInterval != waveB->record.header.SampleInterval) {
        io.err << "korvanwave: the files were sampled at different intervals ("
               << number(h.SampleInterval) << " ns and "
               << number(waveB->record.header.SampleInterval)
               << " ns): their samples do not line up\n";
        return ExitBadFile;
    }
    const ShownTraces shownA = shownTraces(waveA->record);
    const ShownTraces shownB = shownTraces(waveB->record);
    for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
        // Only wave A of each file is compared. The int64 widening keeps the subtraction and llabs
        // from overflowing the sample type.
        const std::int64_t apart = std::llabs(std::int64_t{shownA.waveA[k]} - shownB.waveA[k]);
        // The first sample past the tolerance is reported, with its distance taken from file a's
        // header. Parting or not, the result is ExitGood, since a difference is a finding rather
        // than a failure.
        if (apart > tolerance) {
            io.out << "the traces part at sample " << k << ": "
                   << distanceText(distanceAtCursor(static_cast<double>(k), h)) << " (at "
                   << number(h.Velocity) << " m/us)\n";
            return ExitGood;
        }
    }
    io.out << "the traces do not part (within " << tolerance << " counts)\n";
    return ExitGood;
}

int runLocate(const std::filesystem::path& a, const std::filesystem::path& b, double length,
              bool stored, Streams io) {
    const std::optional<StoredWave> waveA = measurableWave(a, io);
    const std::optional<StoredWave> waveB = measurableWave(b, io);
    if (!waveA || !waveB) return ExitBadFile;
    const std::optional<EchoTime> timeA = echoTime(*waveA, stored, "A", io);
    const std::optional<EchoTime> timeB = echoTime(*waveB, stored, "B", io);
    if (!timeA || !timeB) return ExitBadFile;
    // Gives nothing only when a time or the length is not a positive finite number, for example a
    // negative or NaN length.
    const std::optional<TwoEndedFix> fix = locateTwoEnded(*timeA, *timeB, length);
    if (!fix) {
        io.err << "korvanwave: the echo times (" << number(timeA->ns) << " ns and "
               << number(timeB->ns) << " ns) give no location\n";
        return ExitBadFile;
    }
    // One decimal when the velocity's ± is 0.05 or more, otherwise two.
    const int decimals = fix->velocityPlusMinus >= 0.05 ? 1 : 2;
    io.out << "echo times: A " << fixed(timeA->ns, 1) << " ns, B " << fixed(timeB->ns, 1)
           << " ns\n";
    io.out << "fault from A: " << distanceText(fix->fromA) << '\n';
    io.out << "fault from B: " << distanceText(fix->fromB) << '\n';
    io.out << "velocity: " << fixed(fix->velocity, decimals) << " m/us ± "
           << fixed(fix->velocityPlusMinus, decimals) << " m/us (the files say "
           << number(waveA->record.header.Velocity) << " and "
           << number(waveB->record.header.Velocity) << " m/us)\n";
    return ExitGood;
}

int runVelocity(const std::filesystem::path& file, const std::string& length, Streams io) {
    // The length is parsed before any file is read, so a bad argument gives ExitUsage without
    // touching the file.
    const std::optional<WrittenLength> written = writtenLength(length);
    if (!written) {
        io.err << "korvanwave: the length " << length << " is not a plain decimal number above 0\n";
        return ExitUsage;
    }
    const std::optional<StoredWave> wave = measurableWave(file, io);
    if (!wave) return ExitBadFile;
    const wf::WaveHeader& h = wave->record.header;
    const FaultReading reading = readFault(wave->record);
    if (reading.end != app::SearchEnd::Found) {
        io.err << "korvanwave: " << file.string() << ": " << faultText(reading)
               << ": there is no far-end echo to take the velocity from\n";
        return ExitBadFile;
    }
    const double samples = reading.endCursor - app::StartCursorHome;
    const std::optional<VelocityFix> fix = velocityForLength(samples, h.SampleInterval, *written);
    // Gives nothing when the found point is at or before StartCursorHome, which makes samples 0 or
    // less.
    if (!fix) {
        io.err << "korvanwave: " << file.string()
               << ": the search's point lies at the launch: there is no far-end echo to take "
                  "the velocity from\n";
        return ExitBadFile;
    }
    io.out << file.string() << ": " << faultKindText(*reading.kind) << " at sample "
           << number(reading.endCursor) << ", " << fixed(samples * h.SampleInterval, 1)
           << " ns after the launch\n";
    io.out << "velocity: " << fixed(fix->velocity, 2) << " m/us ± " << fixed(fix->fromOneSample, 2)
           << " m/us from one sample, ± " << fixed(fix->fromLastDigit, 2)
           << " m/us from the length's last digit (the file says " << number(h.Velocity)
           << " m/us)\n";
    return ExitGood;
}

}  // namespace korvan::wavetool
