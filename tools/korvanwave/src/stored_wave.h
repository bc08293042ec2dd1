#pragma once
// A wave file as korvanwave sees it: read whole by the instrument's own
// reader, what is wrong with it in words, and the traces as the instrument
// shows them after a read (the pulse start aligned to the start cursor's home).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wavefile/wave_record.h"

namespace korvan::wavetool {

struct StoredWave {
    std::filesystem::path path;
    wavefile::WaveRecord record;
    // Fields of the first sample line: 3 with the spare word, 2 without.
    int columns = wavefile::ColumnsWithSpareWord;
};

struct LoadedWave {
    std::optional<StoredWave> wave;
    // Why the file could not be read, naming the file and the line at fault.
    std::string error;
};

// Reads the header and all sample lines. A file the reader refuses, or whose
// sample lines have neither 2 nor 3 fields, gives an error and no wave.
LoadedWave loadStoredWave(const std::filesystem::path& path);

// What keeps a file that reads from being measured on: a method the
// instrument does not have, a velocity or sample interval that is not a
// positive number, a range whose trace width does not fit. Empty for a good file.
std::vector<std::string> measurementProblems(const wavefile::WaveHeader& header);

// The range the instrument shows a file over: a stored range below the
// shortest one is shown as 400 m, as a read does.
std::int32_t shownRange(const wavefile::WaveHeader& header);

// Wave A and wave B as the instrument holds them after a read: the pulse start
// at the start cursor's home (not in the pulse-current method), and sample 0
// equal to sample 1, as the drawing leaves it.
struct ShownTraces {
    wavefile::Wave waveA;
    wavefile::Wave waveB;
};
ShownTraces shownTraces(const wavefile::WaveRecord& record);

// The method's name in words.
std::string methodName(std::int16_t method);

}  // namespace korvan::wavetool
