// libFuzzer target for the readers of the application folder's text files: the
// calibration data file and the number rule of korvan.ini values. Neither may
// crash, and a calibration file accepted as usable must hold whole records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/calibration.h"
#include "core/ini_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const korvan::app::CalibrationRead read = korvan::app::parseCalibration(bytes);
    if (read.ok() &&
        (read.records.empty() || read.records.size() > korvan::app::CalibrationMaxRecords))
        std::abort();
    if (!read.ok() && !read.records.empty()) std::abort();
    (void)korvan::app::roundToInt16(korvan::app::leadingNumber(bytes));
    return 0;
}
