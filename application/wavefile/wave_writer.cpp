#include "wavefile/wave_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "wavefile/number_text.h"

namespace korvan::wavefile {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void appendText(std::string& out, const std::string& text) {
    out += '"';
    out += text;
    out += '"';
}

void appendBool(std::string& out, bool value) {
    out += value ? "#TRUE#" : "#FALSE#";
}

// Integers go through to_chars into a stack buffer: the sample lines are most
// of a file, and this is where a save spends its time.
char* putInt(char* at, std::int32_t value) {
    return std::to_chars(at, at + 11, value).ptr;
}

std::optional<std::string> unwritableText(const char* name, const std::string& text) {
    if (text.find_first_of("\"\r\n") != std::string::npos)
        return std::string("the ") + name + " holds a double quote or a line break";
    return std::nullopt;
}

std::optional<std::string> unwritableReal(const char* name, double value) {
    if (!std::isfinite(value)) return std::string("the ") + name + " is not a finite number";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> unwritableField(const WaveHeader& h) {
    for (auto problem :
         {unwritableReal("velocity", h.Velocity), unwritableReal("fault distance", h.FaultDistance),
          unwritableReal("sample interval", h.SampleInterval),
          unwritableText("test date", h.TestDate), unwritableText("spare text", h.SpareText)})
        if (problem) return problem;
    return std::nullopt;
}

std::optional<std::string> unwritableField(const WaveRecord& record) {
    if (auto problem = unwritableField(record.header)) return problem;
    if (record.WaveA.size() <= SampleLines || record.WaveB.size() <= SampleLines)
        return "a wave array does not hold sample " + std::to_string(SampleLines);
    return std::nullopt;
}

void appendHeaderLine(std::string& out, const WaveHeader& h) {
    out += std::to_string(h.Method);
    out += ',';
    appendReal(out, h.Velocity);
    out += ',';
    out += std::to_string(h.LScope);
    out += ',';
    out += std::to_string(h.TraceBaseline);
    out += ',';
    appendReal(out, h.FaultDistance);
    out += ',';
    appendReal(out, h.SampleInterval);
    out += ',';
    appendText(out, h.TestDate);
    out += ',';
    appendText(out, h.SpareText);
    out += ',';
    appendBool(out, h.WaveBShown);
    out += ',';
    appendBool(out, h.SpareFlag);
    out += LineEnd;
}

void appendWaveFile(std::string& out, const WaveRecord& record) {
    appendHeaderLine(out, record.header);
    // The spare word is the same on every line: its text is made once.
    char spare[8];
    const std::size_t spareLength = static_cast<std::size_t>(
        std::to_chars(spare, spare + sizeof spare, record.SpareWord).ptr - spare);
    // The longest line: two 32-bit integers, a 16-bit one, two commas, CR LF.
    // Lines are formatted straight into the string, a block at a time, so the
    // room made for them stays small and in the cache.
    constexpr std::size_t LongestLine = 11 + 1 + 11 + 1 + 6 + 2;
    constexpr std::size_t BlockLines = 1024;
    for (std::size_t first = 1; first <= SampleLines; first += BlockLines) {
        const std::size_t last = std::min(SampleLines, first + BlockLines - 1);
        const std::size_t start = out.size();
        out.resize(start + (last - first + 1) * LongestLine);
        char* at = out.data() + start;
        for (std::size_t k = first; k <= last; ++k) {
            at = putInt(at, record.WaveA[k]);
            *at++ = ',';
            at = putInt(at, record.WaveB[k]);
            *at++ = ',';
            for (std::size_t i = 0; i < spareLength; ++i) *at++ = spare[i];
            *at++ = '\r';
            *at++ = '\n';
        }
        out.resize(static_cast<std::size_t>(at - out.data()));
    }
}

}  // namespace korvan::wavefile
