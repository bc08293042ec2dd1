#pragma once
// Small wave files for the tests, written by the instrument's own writer: a
// flat trace with a launch pulse and one echo where a test wants it.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"
#include "wave_commands.h"
#include "wavefile/wave_record.h"

namespace korvan::wavetool::testing {

inline constexpr std::int32_t FlatLevel = 100;
// Where a synthetic file's launch starts before the alignment moves it to 11.
inline constexpr std::size_t StoredLaunch = 25;

// Method 1, 160 m/us, 1000 m, 12.5 ns (one metre a sample), the launch at
// StoredLaunch. An echo of `echo` counts (negative: a short) from the sample
// that lies `echoAfterLaunch` samples after the launch on.
wavefile::WaveRecord syntheticRecord(std::size_t echoAfterLaunch = 300, std::int32_t echo = -40);

std::string fileText(const wavefile::WaveRecord& record);
std::string writeWave(const test_support::TempFolder& folder, const std::string& name,
                      const wavefile::WaveRecord& record);

// korvanwave's answer to a command line, run in the test's process.
struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};
Answer run(const std::vector<std::string>& args);

}  // namespace korvan::wavetool::testing
