#pragma once
// The text of a wave file: CR LF line ends, comma-separated fields, texts in
// double quotes, #TRUE# / #FALSE#, the header line and exactly 65535 sample
// lines of three columns (wave A, wave B, the spare word).

#include <optional>
#include <string>

#include "wavefile/wave_record.h"

namespace korvan::wavefile {

// Why the record cannot be written so that it reads back the same: a text
// holding a double quote or a line break, a real that is not a finite number,
// or an array without index 65535. Nothing when it can.
std::optional<std::string> unwritableField(const WaveRecord& record);
std::optional<std::string> unwritableField(const WaveHeader& header);

// Appends the header line, with its line end.
void appendHeaderLine(std::string& out, const WaveHeader& header);
// Appends the whole file. The record must be writable (see above).
void appendWaveFile(std::string& out, const WaveRecord& record);

}  // namespace korvan::wavefile
