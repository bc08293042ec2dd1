// The calibration data file of the application folder: any bytes are parsed or
// refused with a reason, and a file accepted as usable holds whole records,
// no more than the reader has room for.

#include "core/calibration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const korvan::app::CalibrationRead read = korvan::app::parseCalibration(bytes);
    if (read.ok() &&
        (read.records.empty() || read.records.size() > korvan::app::CalibrationMaxRecords))
        std::abort();
    if (!read.ok() && !read.records.empty()) std::abort();
    return 0;
}
