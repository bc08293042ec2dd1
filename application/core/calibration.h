#pragma once
// The calibration data file of the application folder and LoadCalibration,
// which sets the output cable's zero-time correction OutCableCoef from it (or,
// in the stable-arc method, from the settings file's coefficients).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/instrument.h"
#include "core/log_sink.h"

namespace korvan::app {

inline constexpr const char* CalibrationFileName = "系统误差值校正数据.txt";
// The design's reader has room for this many records.
inline constexpr std::size_t CalibrationMaxRecords = 5001;

// One record: four pairs of a text and a 16-bit value.
struct CalRecord {
    std::array<std::string, 4> text;
    std::array<std::int16_t, 4> value{};
};

struct CalibrationRead {
    std::vector<CalRecord> records;
    // Empty when the file held one or more whole records and nothing else;
    // otherwise why it cannot be used.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses the file's bytes: fields separated by commas, records of eight fields
// (text, integer, text, integer, ...) that may break across lines; a text may
// be in double quotes. Blank lines are ignored. Only ASCII bytes delimit, so
// GBK and UTF-8 texts pass through unharmed.
CalibrationRead parseCalibration(std::string_view bytes);
CalibrationRead readCalibrationFile(const std::string& path);

std::string calibrationFilePath(const std::string& appFolder);

// The settings coefficient of the cable in use rounded to whole nanoseconds
// (halves to even). A coefficient a 16-bit integer cannot hold gives 0 and a
// log line.
std::int16_t cableCorrectionNs(float coefficient, const LogSink& log);

// Reads the file in full and sets OutCableCoef by Method: value 1, 3 or 4 of
// the last record for methods 1, 3 and 4; the settings coefficient of
// OutCableLen for method 2 (any length other than 5, 30, 50 becomes 5); other
// methods leave it. A file that is missing, empty or not whole records of the
// format cannot give a correction: methods 1, 3 and 4 then use 0 ns, and the
// problem is logged.
void LoadCalibration(Instrument& state, const std::string& appFolder, const LogSink& log);

}  // namespace korvan::app
