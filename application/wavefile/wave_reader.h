#pragma once
// Reading wave files: the header, as many sample lines as a caller needs, the
// whole file, and the column count of its first sample line.
//
// A read puts each field into the record as it is taken, in file order, so a
// failed read leaves the fields before the faulty one written and the others
// as they were. Callers that must not change their state on a failure read
// into a copy.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wavefile/line_source.h"
#include "wavefile/wave_record.h"

namespace korvan::wavefile {

enum class ReadFailure {
    None,
    CannotOpen,  // missing, a folder, no permission
    ShortFile,   // the data ends before the lines asked for
    Damaged,     // a field that is missing, extra, or not of its type
    Unreadable,  // the system could not read the bytes, or a line is absurdly long
};

struct ReadResult {
    ReadFailure failure = ReadFailure::None;
    // The file line at fault (1 is the header), 0 when there is none.
    std::size_t line = 0;
    // What went wrong, in words for a log.
    std::string message;
    bool ok() const { return failure == ReadFailure::None; }
};

class WaveFileReader {
  public:
    // A full read takes the file in chunks of this size; a preview, which
    // needs a few thousand lines at most, in smaller ones.
    static constexpr std::size_t FullReadChunk = 64 * 1024;
    static constexpr std::size_t PreviewChunk = 16 * 1024;

    // Opens the file; a failure to open is the result of the first read.
    explicit WaveFileReader(const std::filesystem::path& path,
                            std::size_t chunkBytes = FullReadChunk);
    // Reads bytes already in memory (the fuzzers, the tests).
    static WaveFileReader fromBytes(std::string_view bytes);

    // Line 1: the ten header fields.
    ReadResult readHeader(WaveHeader& into);
    // The next `lines` sample lines, as sample indexes 1..lines: wave A, wave B
    // and, with three columns, the spare word. Columns must be 2 or 3, and
    // lines at most SampleLines; the record's arrays must hold index `lines`.
    ReadResult readSamples(std::size_t lines, int columns, WaveRecord& into);

  private:
    WaveFileReader(LineSource source, std::string openError);
    explicit WaveFileReader(std::pair<LineSource, std::string> opened);
    ReadResult fail(ReadFailure failure, std::size_t line, std::string message) const;
    template <int Columns>
    ReadResult readSampleLines(std::size_t lines, WaveRecord& into);

    LineSource source_;
    std::string openError_;
    // File lines taken so far.
    std::size_t linesRead_ = 0;
};

// The header and all 65535 sample lines; lines after them are not read.
ReadResult readWaveFile(const std::filesystem::path& path, int columns, WaveRecord& into);

// The number of comma-separated fields on line 2 (line 1 for a file of one
// line); 0 when that line is empty, when the file has no line after it, or
// when the file cannot be opened or read.
std::int16_t CountFileColumns(const std::filesystem::path& path);
std::int16_t countFileColumns(std::string_view bytes);

// The sample lines the browser's preview reads for a display range: twice the
// samples of a round trip over the range, 2 x (LScope x 2000) / Velocity /
// SampleInterval rounded to the nearest integer (halves to even), with
// LScope x 2000 formed in 32-bit integers. Nothing when that product
// overflows, when a divisor is 0, or when the result is not a number or beyond
// 32 bits; 0 for a negative result.
std::optional<std::size_t> previewSampleLines(std::int32_t LScope, double Velocity,
                                              double SampleInterval);

}  // namespace korvan::wavefile
