#pragma once
// One wave file in memory: the ten header fields and the sample columns, under
// the names of the instrument state they come from and go back to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvan::wavefile {

// A file holds sample indexes 1..SampleLines, one line each, after the header.
inline constexpr std::size_t SampleLines = 65535;
// The instrument's wave arrays have indexes 0..65536; the record's arrays are
// laid out the same way so that they copy straight in and out of them and the
// alignment works on either.
inline constexpr std::size_t WaveLength = 65537;
// Sample columns: wave A, wave B, and the spare word (files of the older
// layout have only the first two).
inline constexpr int ColumnsWithSpareWord = 3;
inline constexpr int ColumnsWithoutSpareWord = 2;

using Wave = std::vector<std::int32_t>;

struct WaveHeader {
    std::int16_t Method = 1;
    double Velocity = 160;
    std::int32_t LScope = 640;
    std::int32_t TraceBaseline = 0;
    double FaultDistance = 0;
    double SampleInterval = 12.5;
    std::string TestDate;
    std::string SpareText;
    bool WaveBShown = false;
    bool SpareFlag = false;
};

struct WaveRecord {
    WaveHeader header;
    // Sample k of the file at index k; indexes 0 and 65536 are not stored.
    Wave WaveA = Wave(WaveLength, 0);
    Wave WaveB = Wave(WaveLength, 0);
    // One value for the whole file, repeated on every sample line.
    std::int16_t SpareWord = 0;
};

// Method codes a reader accepts (1..3 are the three methods; 4 is taken too).
constexpr bool isReadableMethod(std::int16_t method) {
    return method >= 1 && method <= 4;
}

}  // namespace korvan::wavefile
